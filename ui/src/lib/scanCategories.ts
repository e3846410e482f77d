// The kinds of file a scan's totals are counted in (ScanResult's paired
// count and size fields), shared by the pages that chart them.

export type CategoryCountKey = 'images' | 'videos' | 'audio' | 'documents' | 'archives' | 'others' | 'temp_files';
export type CategorySizeKey =
  'images_size' | 'videos_size' | 'audio_size' | 'documents_size' | 'archives_size' | 'others_size' | 'temp_size';

export interface CategoryTotals {
  name: string;
  category: string;
  count: CategoryCountKey;
  size: CategorySizeKey;
}

/** Every kind of file, in the order the charts show them. */
export const SCAN_CATEGORIES: CategoryTotals[] = [
  { name: 'Images', category: 'image', count: 'images', size: 'images_size' },
  { name: 'Videos', category: 'video', count: 'videos', size: 'videos_size' },
  { name: 'Audio', category: 'audio', count: 'audio', size: 'audio_size' },
  { name: 'Documents', category: 'document', count: 'documents', size: 'documents_size' },
  { name: 'Archives', category: 'archive', count: 'archives', size: 'archives_size' },
  { name: 'Others', category: 'other', count: 'others', size: 'others_size' },
];

// Records the native commands answer and the events they send.

export interface FileEntry {
  path: string;
  name: string;
  size: number;
  extension: string;
  category: string;
  modified: number;
  created: number;
  is_temp: boolean;
}

export interface ScanOptions {
  skip_system: boolean;
  skip_hidden: boolean;
  skip_temp: boolean;
  extra_exclude: string[];
}

export interface ScanResult {
  total_files: number;
  total_size: number;
  images: number;
  images_size: number;
  videos: number;
  videos_size: number;
  audio: number;
  audio_size: number;
  documents: number;
  documents_size: number;
  archives: number;
  archives_size: number;
  others: number;
  others_size: number;
  temp_files: number;
  temp_size: number;
  cancelled: boolean;
  files: FileEntry[];
}

export interface ScanProgress {
  scanned: number;
  skipped_dirs: number;
  current_path: string;
}

export interface DriveInfo {
  path: string;
  label: string;
  drive_type: string;
  total_bytes: number;
  free_bytes: number;
  used_bytes: number;
}

export interface DuplicateGroup {
  hash: string;
  size: number;
  count: number;
  files: FileEntry[];
  wasted_bytes: number;
}

export interface ImageDateInfo {
  path: string;
  name: string;
  size: number;
  exif_date: string | null;
  fallback_date: string;
  has_exif: boolean;
}

export interface Profile {
  id: string;
  name: string;
  emoji: string;
  color: string;
  created_at: number;
  template_id?: string;
  scan_history: string[];
}

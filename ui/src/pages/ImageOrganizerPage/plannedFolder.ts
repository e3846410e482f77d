import type { ImageDateInfo } from '../../types/native';

export type DateStructure = 'YYYY/MM/DD' | 'YYYY/MM' | 'YYYY';

/** The dated folder a preview row's image is planned for, e.g. "2019/07/14". */
export function plannedFolder(
  image: Pick<ImageDateInfo, 'exif_date' | 'fallback_date'>,
  structure: DateStructure,
): string {
  const date = (image.exif_date ?? image.fallback_date).split(' ')[0];
  if (!date) return 'unknown';
  const depth = structure === 'YYYY' ? 1 : structure === 'YYYY/MM' ? 2 : 3;
  return date.replaceAll(':', '/').split('/').slice(0, depth).join('/');
}

/** The whole planned destination shown in the preview. */
export function plannedDestination(
  image: Pick<ImageDateInfo, 'exif_date' | 'fallback_date'>,
  structure: DateStructure,
  destination: string,
): string {
  const folder = plannedFolder(image, structure);
  return destination ? `${destination}/${folder}` : folder;
}

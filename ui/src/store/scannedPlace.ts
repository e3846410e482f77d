import { useShallow } from 'zustand/react/shallow';
import { lastNamedPiece } from '../lib/posixPath';
import { useAppStore, type AppState } from './useAppStore';

/** The folder the stored scan result came from. */
export interface ScannedPlace {
  path: string;
  /** The drive's label when a listed drive was scanned, else the path. */
  label: string;
  /** True when the path is a listed drive's root. */
  drive: boolean;
}

/**
 * What was scanned, not what is selected on Home now: another drive card
 * clicked after the scan must not rename the scan or move its searches.
 * Null while there is no scan result.
 */
export function scannedPlace(s: Pick<AppState, 'scanResult' | 'lastScanPath' | 'drives'>): ScannedPlace | null {
  const path = s.lastScanPath;
  if (!s.scanResult || path === null) return null;
  const drive = s.drives.find((d) => d.path === path);
  return { path, label: drive?.label ?? path, drive: drive !== undefined };
}

export function useScannedPlace(): ScannedPlace | null {
  return useAppStore(useShallow(scannedPlace));
}

/**
 * The short name of a scanned place: a drive's label whole (on Linux it
 * carries the mount point, which the piece rule would cut), else the last
 * piece of the path; short texts such as "/" stay whole.
 */
export function scannedPlaceName(place: ScannedPlace): string {
  if (place.drive || place.path.length <= 3) return place.label;
  return lastNamedPiece(place.path);
}

import type { DriveInfo, ScanOptions, ScanResult } from '../../types/native';

export type ScanOptionKey = 'skip_system' | 'skip_temp' | 'skip_hidden';

// What each option prunes, for the user only: the native name lists decide.
export const SYSTEM_FOLDER_HINTS = [
  'Windows',
  'Program Files',
  'Program Files (x86)',
  'ProgramData',
  'System Volume Information',
  '$Recycle.Bin',
];

// Folders of these names are left out wherever they are, in any case.
export const TEMP_FOLDER_HINTS = [
  'Temp / Tmp folders (/tmp, /var/tmp)',
  'cache / caches',
  'thumbnails',
  'node_modules',
  '.gradle / .npm / .cargo caches',
  '__pycache__',
  '.git folders',
];

export const SCAN_OPTION_CHIPS: { key: ScanOptionKey; label: string; tooltip: string }[] = [
  { key: 'skip_system', label: 'Skip System', tooltip: SYSTEM_FOLDER_HINTS.join(', ') },
  { key: 'skip_temp', label: 'Skip Temp/Cache', tooltip: TEMP_FOLDER_HINTS.join(', ') },
  { key: 'skip_hidden', label: 'Skip Hidden', tooltip: 'Dot-folders: .git, .cache, etc.' },
];

/** 0: nothing chosen, 1: a drive chosen, 2: scanning, 3: a result to clean up. */
export function homeStep(s: {
  scanning: boolean;
  selectedDrive: DriveInfo | null;
  scanResult: ScanResult | null;
}): number {
  if (s.scanning) return 2;
  if (s.selectedDrive) return 1;
  if (s.scanResult) return 3;
  return 0;
}

export const SCAN_STEPS = [
  {
    title: 'Select a drive',
    description: 'Pick any local or USB drive, or a specific folder.',
    active: (step: number) => step === 0,
    done: (step: number) => step >= 1,
  },
  {
    title: 'Scan & analyze',
    description: 'Larkhold indexes file sizes, types, and detects duplicates.',
    active: (step: number) => step === 1 || step === 2,
    done: (step: number) => step === 3,
  },
  {
    title: 'Clean & organize',
    description: 'Use the dashboard to remove duplicates, junk, and tidy folders.',
    active: (step: number) => step === 3,
    done: () => false,
  },
];

export function toggleOption(options: ScanOptions, key: ScanOptionKey): ScanOptions {
  return { ...options, [key]: !options[key] };
}

/**
 * Adds a typed exclusion. `null` means nothing was added (blank or already
 * listed), so the field keeps its text.
 */
export function addExclusion(options: ScanOptions, input: string): ScanOptions | null {
  const fragment = input.trim();
  if (fragment === '' || options.extra_exclude.includes(fragment)) return null;
  return { ...options, extra_exclude: [...options.extra_exclude, fragment] };
}

export function removeExclusion(options: ScanOptions, fragment: string): ScanOptions {
  return { ...options, extra_exclude: options.extra_exclude.filter((f) => f !== fragment) };
}

/** The share of the drive in use, 0–100 (0 for a drive of unknown size). */
export function usedPercent(drive: DriveInfo): number {
  return drive.total_bytes > 0 ? (drive.used_bytes / drive.total_bytes) * 100 : 0;
}

export function sameDrive(a: DriveInfo | null, b: DriveInfo | null): boolean {
  return a !== null && b !== null && a.path === b.path;
}

// What comes back from local storage is whatever an earlier build, a
// hand edit or a half-written record left there. Each kept field is taken
// over its default field by field; a value of the wrong type is dropped, so
// a partial record can never reach a command (a scan answering "missing
// field `skip_hidden`") or a page.
import type { Profile, ScanOptions } from '../types/native';
import type { FolderTemplate, TemplateFolderNode } from '../types/templates';
import type { KeptState as Kept } from './useAppStore';

type Fields = Record<string, unknown>;

function isFields(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const text = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);
const flag = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);
const texts = (value: unknown) => (Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []);

export function restoreScanOptions(stored: unknown, defaults: ScanOptions): ScanOptions {
  const s = isFields(stored) ? stored : {};
  return {
    skip_system: flag(s.skip_system, defaults.skip_system),
    skip_hidden: flag(s.skip_hidden, defaults.skip_hidden),
    skip_temp: flag(s.skip_temp, defaults.skip_temp),
    extra_exclude: Array.isArray(s.extra_exclude) ? texts(s.extra_exclude) : [...defaults.extra_exclude],
  };
}

/** A profile needs its id and name; without them there is no profile. */
export function restoreProfile(stored: unknown): Profile | null {
  if (!isFields(stored) || typeof stored.id !== 'string' || typeof stored.name !== 'string') return null;
  return {
    id: stored.id,
    name: stored.name,
    emoji: text(stored.emoji, ''),
    color: text(stored.color, ''),
    created_at: typeof stored.created_at === 'number' ? stored.created_at : 0,
    template_id: typeof stored.template_id === 'string' ? stored.template_id : null,
    scan_history: texts(stored.scan_history),
  };
}

function restoreFolders(stored: unknown): TemplateFolderNode[] {
  if (!Array.isArray(stored)) return [];
  const folders: TemplateFolderNode[] = [];
  for (const f of stored) {
    // A folder without a name cannot be made.
    if (!isFields(f) || typeof f.name !== 'string') continue;
    const folder: TemplateFolderNode = {
      ...f,
      id: text(f.id, ''),
      name: f.name,
      emoji: text(f.emoji, ''),
      color: text(f.color, ''),
      subfolders: restoreFolders(f.subfolders),
      extensions: texts(f.extensions),
    };
    // The page's own fields, used to draw the folder's icon.
    if (f.style !== undefined && typeof f.style !== 'string') delete folder.style;
    if (f.fluentIconUrl !== undefined && typeof f.fluentIconUrl !== 'string') delete folder.fluentIconUrl;
    const bytes = f.customImageBytes;
    if (
      bytes !== undefined &&
      !(Array.isArray(bytes) && bytes.every((b) => Number.isInteger(b) && b >= 0 && b <= 255))
    ) {
      delete folder.customImageBytes;
    }
    folders.push(folder);
  }
  return folders;
}

/** Templates need an id and a name; the others are left out. */
export function restoreTemplates(stored: unknown): FolderTemplate[] {
  if (!Array.isArray(stored)) return [];
  const templates: FolderTemplate[] = [];
  for (const t of stored) {
    if (!isFields(t) || typeof t.id !== 'string' || typeof t.name !== 'string') continue;
    templates.push({
      id: t.id,
      name: t.name,
      emoji: text(t.emoji, ''),
      color: text(t.color, ''),
      is_builtin: flag(t.is_builtin, false),
      folders: restoreFolders(t.folders),
    });
  }
  return templates;
}

export interface KeptDefaults {
  scanOptions: ScanOptions;
}

/**
 * The kept fields of a stored state, each restored over its default; a field
 * the record lacks is left out, so it keeps its initial value.
 */
export function restoreKept(stored: unknown, defaults: KeptDefaults): Partial<Kept> {
  if (!isFields(stored)) return {};
  const kept: Partial<Kept> = {};
  const has = (field: keyof Kept) => Object.hasOwn(stored, field);
  const pathOrNull = (value: unknown) => (typeof value === 'string' ? value : null);
  if (has('scanOptions')) kept.scanOptions = restoreScanOptions(stored.scanOptions, defaults.scanOptions);
  if (has('activeProfile')) kept.activeProfile = restoreProfile(stored.activeProfile);
  if (has('templates')) kept.templates = restoreTemplates(stored.templates);
  if (has('customPath')) kept.customPath = pathOrNull(stored.customPath);
  if (has('themeMode')) kept.themeMode = stored.themeMode === 'dark' ? 'dark' : 'light';
  if (has('lastScanPath')) kept.lastScanPath = pathOrNull(stored.lastScanPath);
  return kept;
}

// Records the native commands take and answer, and the events they send.
// Keys are spelled exactly as the native side reads and writes them.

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
  /** Files left out: their names are not valid UTF-8, so no path names them exactly. */
  skipped_files: number;
}

export interface DriveInfo {
  path: string;
  label: string;
  drive_type: string;
  total_bytes: number;
  free_bytes: number;
  used_bytes: number;
}

/** `get_folder_stats`: [file count, byte total]. */
export type FolderStats = [number, number];

export interface TimelineEntry {
  /** "YYYY-MM" */
  month: string;
  file_count: number;
  total_size: number;
}

export interface DuplicateGroup {
  hash: string;
  size: number;
  count: number;
  files: FileEntry[];
  wasted_bytes: number;
}

export interface DuplicatesProgress {
  hashed: number;
  total: number;
}

export interface DeleteResult {
  deleted: number;
  /** "{path}: {reason}" for each item that failed, to show. */
  errors: string[];
  /** The path of each error, in the same order. */
  failed_paths: string[];
}

export interface RenameEntry {
  src: string;
  dst: string;
}

export interface RenameResult {
  done: number;
  errors: string[];
}

export interface RenameRule {
  add_date_prefix: boolean;
  lowercase: boolean;
  replace_spaces: boolean;
  strip_special: boolean;
  sequential: boolean;
  seq_prefix: string;
  custom_prefix: string;
  custom_suffix: string;
}

export interface RenamePreviewItem {
  path: string;
  old_name: string;
  new_name: string;
  new_path: string;
}

export interface UndoEntry {
  src: string;
  dst: string;
  /** Present for kind "move" only. */
  category?: string;
}

export interface UndoOp {
  id: string;
  /** "rename", "move", "template" or "organize" */
  kind: string;
  label: string;
  /** Seconds since 1970. */
  timestamp: number;
  /** Present for kind "move" only. */
  source_root?: string;
  dest_root?: string;
  entries: UndoEntry[];
}

/** A batch of the log without its entries, and how many it has. */
export interface UndoBatch extends Omit<UndoOp, 'entries'> {
  entry_count: number;
}

export interface UndoResult {
  reverted: number;
  errors: string[];
}

export interface MoveRule {
  category: string;
  /** Empty: any extension of the category. */
  extensions: string[];
  destination: string;
  /** "full", "leaf"; anything else moves flat. */
  preserve_structure: string;
  source_root?: string | null;
}

export interface MovePreviewItem {
  src: string;
  dst: string;
  name: string;
  size: number;
}

export interface SmartMoveResult {
  moved: number;
  skipped: number;
  dry_run: boolean;
  preview: MovePreviewItem[];
  errors: string[];
}

/** A folder of a template tree as the native side reads it. */
export interface TemplateFolder {
  id: string;
  name: string;
  emoji: string;
  color: string;
  /** Absent means "emoji". */
  style?: string | null;
  extensions: string[];
  subfolders: TemplateFolder[];
  file_count?: number | null;
  total_size?: number | null;
}

export interface RoutedFile {
  src: string;
  dst: string;
  name: string;
  size: number;
  extension: string;
}

export interface TemplateApplyResult {
  folders_created: string[];
  folder_errors: string[];
  routed: RoutedFile[];
  skipped: number;
  route_errors: string[];
}

export interface FolderStructureResult {
  created: string[];
  errors: string[];
}

export interface ImageDateInfo {
  path: string;
  name: string;
  size: number;
  /** "%Y:%m:%d %H:%M:%S", or null without an EXIF date. */
  exif_date: string | null;
  fallback_date: string;
  has_exif: boolean;
}

export interface OrganizeOptions {
  destination: string;
  /** "move" moves; anything else copies. */
  mode: string;
  /** "YYYY", "YYYY/MM"; anything else is year/month/day. */
  structure: string;
}

export interface OrganizeResult {
  moved: number;
  skipped: number;
  errors: string[];
}

export interface ExifProgress {
  processed: number;
  total: number;
}

export interface Profile {
  id: string;
  name: string;
  emoji: string;
  color: string;
  created_at: number;
  template_id?: string | null;
  scan_history: string[];
}

export interface ProfileStore {
  profiles: Profile[];
  active_id: string | null;
}

import type {
  DeleteResult,
  DriveInfo,
  DuplicateGroup,
  DuplicatesProgress,
  ExifProgress,
  FileEntry,
  FolderStats,
  FolderStructureResult,
  ImageDateInfo,
  MoveRule,
  OrganizeOptions,
  OrganizeResult,
  ProfileStore,
  RenameEntry,
  RenamePreviewItem,
  RenameResult,
  RenameRule,
  ScanOptions,
  ScanProgress,
  ScanResult,
  SmartMoveResult,
  TemplateApplyResult,
  TemplateFolder,
  TimelineEntry,
  UndoBatch,
  UndoOp,
  UndoResult,
} from '../types/native';

type NoArgs = Record<string, never>;

/**
 * Every command the page calls: its arguments (keys exactly as the native
 * side reads them) and its answer. A misspelt command or key is a type error.
 */
export interface CommandTable {
  load_profiles: { args: NoArgs; result: ProfileStore };
  save_profiles: { args: { store: ProfileStore }; result: null };
  pick_folder: { args: NoArgs; result: string | null };
  scan_directory: { args: { path: string; opts: ScanOptions }; result: ScanResult };
  cancel_scan: { args: NoArgs; result: null };
  list_drives: { args: NoArgs; result: DriveInfo[] };
  get_folder_stats: { args: { path: string }; result: FolderStats };
  list_folder_files: { args: { folder: string }; result: FileEntry[] };
  find_empty_folders: { args: { path: string; opts: ScanOptions }; result: string[] };
  find_large_files: { args: { n: number }; result: FileEntry[] };
  get_recent_files: { args: { days: number }; result: FileEntry[] };
  get_stale_files: { args: { days: number }; result: FileEntry[] };
  get_storage_timeline: { args: NoArgs; result: TimelineEntry[] };
  find_duplicates: { args: NoArgs; result: DuplicateGroup[] };
  delete_files: { args: { paths: string[] }; result: DeleteResult };
  delete_folders: { args: { paths: string[] }; result: DeleteResult };
  rename_files: { args: { renames: RenameEntry[] }; result: RenameResult };
  preview_batch_rename: { args: { files: FileEntry[]; rule: RenameRule }; result: RenamePreviewItem[] };
  apply_batch_rename: { args: { previews: RenamePreviewItem[] }; result: RenameResult };
  get_thumbnail: { args: { path: string; maxPx: number }; result: string | null };
  list_undo_history: { args: NoArgs; result: UndoOp[] };
  list_undo_batches: { args: NoArgs; result: UndoBatch[] };
  undo_last: { args: NoArgs; result: UndoResult };
  undo_by_id: { args: { id: string }; result: UndoResult };
  clear_undo_history: { args: NoArgs; result: null };
  smart_move: { args: { rules: MoveRule[]; dryRun: boolean }; result: SmartMoveResult };
  apply_template_with_routing: {
    args: { base: string; source: string; folders: TemplateFolder[]; moveFiles: boolean; dryRun: boolean };
    result: TemplateApplyResult;
  };
  create_folder_structure: { args: { base: string; folders: TemplateFolder[] }; result: FolderStructureResult };
  apply_folder_theme: {
    args: { path: string; emoji: string; color: string; pngBytes: number[] };
    result: null;
  };
  get_image_dates: { args: NoArgs; result: ImageDateInfo[] };
  organize_images: { args: { images: ImageDateInfo[]; opts: OrganizeOptions }; result: OrganizeResult };
  open_recycle_bin: { args: NoArgs; result: null };
  // The shell's own commands that pages call.
  'plugin:path|resolve_directory': { args: { directory: 'home' }; result: string };
}

export type CommandName = keyof CommandTable;
export type CommandArgs<C extends CommandName> = CommandTable[C]['args'];
export type CommandResult<C extends CommandName> = CommandTable[C]['result'];

/** Native events the page hears, with their payloads. */
export interface EventTable {
  scan_progress: ScanProgress;
  duplicates_progress: DuplicatesProgress;
  duplicates_done: number;
  exif_progress: ExifProgress;
  undo_changed: null;
}

export type EventName = keyof EventTable;

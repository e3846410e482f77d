import { useCallback, useMemo } from 'react';
import type { FileTableSelection } from '../components/FileTable';
import { pickedPathsJob, type FileSort } from '../lib/fileList';
import type { FileEntry } from '../types/native';
import { useDeletion, type Deletion } from './useDeletion';
import { useFileView } from './useFileView';
import { useSelection, type Selection } from './useSelection';
import { useShortcutEvents } from './useShortcutEvents';
import { useSlicedRunner } from './useSlicedRunner';

export interface FileListOptions {
  /** The page's whole list (a tab's, or the fetched one). */
  files: readonly FileEntry[];
  sort: FileSort | null;
  filter: string;
  /** The undo toast's noun for deleted files ("stale file"). */
  undoNoun: string;
  /**
   * Takes the files that went to the trash out of the page's list. The
   * deletion has noted them beside the scan, so lists derived from it later
   * leave them out too.
   */
  onDeleted: (gone: ReadonlySet<string>) => void;
}

export interface FileList {
  /** The files that pass the filter, in sort order; undefined until first worked out. */
  shown: FileEntry[] | undefined;
  /** True while a new order or filter is being worked out. */
  busy: boolean;
  selection: Selection;
  deletion: Deletion;
  /** Every shown file is selected (judged by the files, not by counts). */
  allShownSelected: boolean;
  /** Selects exactly the shown files. */
  selectShown: () => void;
  /** "Select All" / "Deselect All": clears when every shown file is selected, else selects them. */
  toggleShown: () => void;
  /** Moves the selected files of the list to the trash, hidden ones included, in list order. */
  deleteSelected: () => Promise<void>;
  /** The table's check boxes; `header` adds the one that selects every shown row. */
  tableSelection: (tint: FileTableSelection['tint'], header: boolean) => FileTableSelection;
}

/**
 * A list page's files that can be filtered, sorted, selected and sent to the
 * trash: the buttons, the frame's shortcuts (Ctrl+A, Delete, Escape) and the
 * table all act on the same shown files and selection. Nothing is deleted
 * while nothing is selected or a deletion runs; files that went leave the
 * list and the selection, files that failed stay in both. Files that went
 * stay out of every list of the same scan (see lib/trashed).
 */
export function useFileList({ files, sort, filter, undoNoun, onDeleted }: FileListOptions): FileList {
  const { shown, busy } = useFileView(files, sort, filter);
  const selection = useSelection();
  const deletion = useDeletion({ command: 'delete_files', undoNoun });
  const runSliced = useSlicedRunner();
  const allShownSelected = shown !== undefined && selection.allSelected(shown);

  const selectShown = useCallback(() => {
    if (shown) selection.selectFiles(shown);
  }, [shown, selection]);
  const toggleShown = useCallback(
    () => (allShownSelected ? selection.clear() : selectShown()),
    [allShownSelected, selection, selectShown],
  );

  const deleteSelected = async () => {
    if (selection.size === 0 || deletion.deleting) return;
    const paths = await runSliced(pickedPathsJob(files, selection.has));
    if (paths.length === 0) return;
    const gone = await deletion.run(paths);
    if (!gone || gone.size === 0) return;
    onDeleted(gone);
    selection.drop(gone);
  };

  useShortcutEvents({
    onDelete: () => void deleteSelected(),
    onSelectAll: selectShown,
    onEscape: selection.clear,
  });

  const tableSelection = useMemo(() => {
    const base = { has: selection.has, toggle: (f: FileEntry) => selection.toggle(f.path, f.size) };
    const header = {
      checked: allShownSelected,
      indeterminate: selection.size > 0 && !allShownSelected,
      onChange: toggleShown,
    };
    return (tint: FileTableSelection['tint'], withHeader: boolean): FileTableSelection =>
      withHeader ? { ...base, tint, header } : { ...base, tint };
  }, [selection, allShownSelected, toggleShown]);

  return {
    shown,
    busy,
    selection,
    deletion,
    allShownSelected,
    selectShown,
    toggleShown,
    deleteSelected,
    tableSelection,
  };
}

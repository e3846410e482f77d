import { fileHaystack, filterJob, sortOrderJob, type FileSort } from '../lib/fileList';
import type { FileEntry } from '../types/native';
import { useSlicedMemo } from './useSlicedMemo';

export interface FileView {
  /** The files that pass the filter, in sort order; undefined until first worked out. */
  shown: FileEntry[] | undefined;
  /** True while a new order or filter is being worked out (the last one stays shown). */
  busy: boolean;
}

/**
 * Sorts a list (once per list and order) and filters the sorted list by
 * name or path (once per filter text), in slices for big lists.
 */
export function useFileView(files: readonly FileEntry[], sort: FileSort | null, filter: string): FileView {
  const key = sort?.key;
  const dir = sort?.dir;
  const order = useSlicedMemo(
    function* () {
      return key && dir ? yield* sortOrderJob(files, { key, dir }) : null;
    },
    [files, key, dir],
    files,
  );
  const orderValue = order.value;
  const shown = useSlicedMemo(
    function* () {
      if (orderValue === undefined) return undefined;
      return yield* filterJob(files, fileHaystack, filter, orderValue);
    },
    [files, orderValue, filter],
    files,
  );
  return { shown: shown.value, busy: order.pending || shown.pending };
}

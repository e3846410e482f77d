import { useMemo, type ReactNode } from 'react';
import Box from '@mui/material/Box';
import type { FileEntry } from '../types/native';
import EmptyState from './EmptyState';
import FileTable, { type FileTableProps } from './FileTable';
import FilterBar from './FilterBar';

export interface FileListPanelProps {
  /** The page's whole list, which the filter bar counts against. */
  files: readonly FileEntry[];
  /** The files that pass the filter, in sort order; undefined until first worked out. */
  shown: readonly FileEntry[] | undefined;
  busy: boolean;
  filter: string;
  onFilterChange: (text: string) => void;
  placeholder: string;
  /** The sentence when the filter matches nothing, e.g. `No stale files match "x".` */
  noMatch: string;
  /** The row of buttons between the filter and the table. */
  actions?: ReactNode;
  /** Rows the table shows at most; selection and deletion still cover every file. */
  rowLimit?: number;
  table: Pick<FileTableProps, 'columns' | 'sort' | 'selection' | 'aria-label'>;
}

/** The filter bar, the page's buttons, and the table of shown files or "No matching files". */
export default function FileListPanel({
  files,
  shown,
  busy,
  filter,
  onFilterChange,
  placeholder,
  noMatch,
  actions,
  rowLimit,
  table,
}: FileListPanelProps) {
  const rows = useMemo(() => {
    const list = shown ?? [];
    return rowLimit !== undefined && list.length > rowLimit ? list.slice(0, rowLimit) : list;
  }, [shown, rowLimit]);
  return (
    <>
      <FilterBar
        value={filter}
        onChange={onFilterChange}
        placeholder={placeholder}
        resultCount={shown?.length ?? 0}
        totalCount={files.length}
      />
      {actions && (
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 2, flexWrap: 'wrap' }}>{actions}</Box>
      )}
      {shown && shown.length === 0 && !busy ? (
        <EmptyState emoji="🔍" title="No matching files" description={noMatch} />
      ) : (
        <FileTable {...table} files={rows} busy={busy} />
      )}
    </>
  );
}

import { memo, useRef, type ReactNode } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Checkbox from '@mui/material/Checkbox';
import LinearProgress from '@mui/material/LinearProgress';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import { alpha, type Theme } from '@mui/material/styles';
import ArrowDownwardIcon from '@mui/icons-material/ArrowDownward';
import ArrowUpwardIcon from '@mui/icons-material/ArrowUpward';
import UnfoldMoreIcon from '@mui/icons-material/UnfoldMore';
import type { FileSort, SortKey } from '../lib/fileList';
import { visibleName } from '../lib/visibleName';
import { textOnTint } from '../theme/contrast';
import { VISUALLY_HIDDEN } from '../theme/type';
import type { FileEntry } from '../types/native';

export interface FileColumn {
  id: string;
  label: ReactNode;
  /** Makes the header a sort button for this key. */
  sortKey?: SortKey;
  /** Pixels, or a share such as "40%"; columns without one split what is left. */
  width?: number | string;
  align?: 'left' | 'right';
  cell: (file: FileEntry, index: number) => ReactNode;
}

export interface FileTableSelection {
  has(path: string): boolean;
  toggle(file: FileEntry): void;
  /** The header check box, when the table has one. */
  header?: { checked: boolean; indeterminate: boolean; onChange: () => void };
  /** "error": selected rows tinted red; "selected": the table's own selected colour. */
  tint: 'error' | 'selected';
}

export interface FileTableProps {
  /** The rows, in the order shown. */
  files: readonly FileEntry[];
  columns: FileColumn[];
  sort?: FileSort & { onSort: (key: SortKey) => void };
  selection?: FileTableSelection;
  /** A thin moving bar while a new order or filter is being worked out. */
  busy?: boolean;
  'aria-label'?: string;
}

const CHECK_WIDTH = 44;
const estimateSize = () => 41;

function SortHeader({
  label,
  active,
  dir,
  onClick,
}: {
  label: ReactNode;
  active: boolean;
  dir: 'asc' | 'desc';
  onClick: () => void;
}) {
  const Icon = !active ? UnfoldMoreIcon : dir === 'asc' ? ArrowUpwardIcon : ArrowDownwardIcon;
  return (
    <ButtonBase
      disableRipple
      onClick={onClick}
      sx={{ font: 'inherit', color: 'inherit', letterSpacing: 'inherit', gap: '4px', textTransform: 'inherit' }}
    >
      {label}
      <Icon sx={{ fontSize: 14, opacity: active ? 1 : 0.4 }} />
    </ButtonBase>
  );
}

interface RowProps {
  file: FileEntry;
  index: number;
  columns: FileColumn[];
  selectable: boolean;
  selected: boolean;
  tint: 'error' | 'selected';
  onToggle?: (file: FileEntry) => void;
  measure: (el: HTMLTableRowElement | null) => void;
}

// Rows are plain table elements styled once by the table (see bodyStyles):
// a fast scroll through a long list mounts rows by the dozen, and a widget
// per cell would make each of them several times dearer.
const FileRow = memo(function FileRow({
  file,
  index,
  columns,
  selectable,
  selected,
  tint,
  onToggle,
  measure,
}: RowProps) {
  const rowClass = selected ? (tint === 'error' ? 'lh-row lh-picked-error' : 'lh-row lh-picked') : 'lh-row';
  return (
    <tr
      ref={measure}
      className={rowClass}
      data-index={index}
      aria-rowindex={index + 2}
      // Screen readers name a row by its file; the cells follow.
      aria-label={visibleName(file.name || file.path)}
      aria-selected={selectable ? selected : undefined}
    >
      {selectable && (
        <td className="lh-check">
          <Checkbox
            size="small"
            disableRipple
            color={tint === 'error' ? 'error' : 'primary'}
            checked={selected}
            onChange={() => onToggle?.(file)}
            slotProps={{ input: { 'aria-label': `Select ${visibleName(file.name || file.path)}` } }}
          />
        </td>
      )}
      {columns.map((c) => (
        <td key={c.id} className={c.align === 'right' ? 'lh-right' : undefined}>
          {c.cell(file, index)}
        </td>
      ))}
    </tr>
  );
});

function bodyStyles(t: Theme) {
  return {
    '& tbody tr.lh-row': { transition: 'background-color 0.1s' },
    '& tbody tr.lh-row:hover': { bgcolor: 'action.hover' },
    '& tbody tr.lh-picked': { bgcolor: 'action.selected' },
    '& tbody tr.lh-picked-error': { bgcolor: alpha(t.palette.error.main, 0.08) },
    '& tbody tr.lh-picked-error:hover': { bgcolor: alpha(t.palette.error.main, 0.12) },
    '& tbody tr.lh-row > td': {
      px: '16px',
      py: '6px',
      borderBottom: `1px solid ${t.palette.divider}`,
      fontSize: 13,
      verticalAlign: 'middle',
      color: 'text.primary',
    },
    '& tbody tr.lh-row > td.lh-check': { pl: '4px', pr: 0, py: 0 },
    '& tbody tr.lh-row > td.lh-right': { textAlign: 'right' },
    // Cell contents (fileColumns).
    '& .lh-name': { fontWeight: 500, wordBreak: 'break-word' },
    '& .lh-muted': { fontSize: 12, color: 'text.secondary' },
    '& .lh-path': { fontSize: 11.5, lineHeight: 1.4, color: 'text.secondary', wordBreak: 'break-all' },
    '& .lh-nowrap': { whiteSpace: 'nowrap' },
    '& .lh-bold': { fontWeight: 700 },
    '& .lh-warning': { fontSize: 12, color: 'warning.text', whiteSpace: 'nowrap' },
    '& .lh-chip': {
      display: 'inline-flex',
      alignItems: 'center',
      height: 20,
      px: '8px',
      borderRadius: '6px',
      fontSize: 11,
      fontWeight: 500,
      whiteSpace: 'nowrap',
    },
    '& .lh-chip.lh-junk': {
      color: textOnTint(t.palette.error.text, t.palette.mode, 0.2),
      bgcolor: alpha(t.palette.error.main, 0.2),
    },
  };
}

/**
 * A small table of files with sortable headers and check boxes. Only the
 * rows in view (and a few around them) exist in the document, so lists of
 * any length scroll smoothly; the table fills the height its parent leaves.
 */
export default function FileTable({
  files,
  columns,
  sort,
  selection,
  busy = false,
  'aria-label': ariaLabel,
}: FileTableProps) {
  const scroller = useRef<HTMLDivElement>(null);
  // Rows are keyed by position: after a new filter the virtualiser then lays
  // out a hundred thousand rows without hashing a path for each; a reused
  // row is measured again when its file changes its height.
  const virtualizer = useVirtualizer({
    count: files.length,
    getScrollElement: () => scroller.current,
    estimateSize,
    overscan: 4,
  });
  const items = virtualizer.getVirtualItems();
  const padTop = items.length ? items[0].start : 0;
  const padBottom = items.length ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;
  const span = columns.length + (selection ? 1 : 0);

  return (
    <Box sx={{ position: 'relative', flex: '1 1 auto', minHeight: 240, display: 'flex' }}>
      {busy && <LinearProgress sx={{ position: 'absolute', top: 0, left: 0, right: 0, zIndex: 3, height: 2 }} />}
      <Box
        ref={scroller}
        data-testid="file-table-scroller"
        // Without a control inside, the keyboard could not reach the list to scroll it.
        tabIndex={selection || sort ? undefined : 0}
        sx={(t) => ({
          flex: 1,
          overflow: 'auto',
          border: 1,
          borderColor: 'divider',
          borderRadius: 2,
          bgcolor: 'background.paper',
          '&:focus-visible': { outline: `2px solid ${t.palette.primary.main}`, outlineOffset: -2 },
        })}
      >
        <Table
          size="small"
          stickyHeader
          aria-label={ariaLabel}
          // Only some rows are in the document: tell assistive tools how many there are.
          aria-rowcount={files.length + 1}
          sx={(t) => ({ tableLayout: 'fixed', ...bodyStyles(t) })}
        >
          <colgroup>
            {selection && <col style={{ width: CHECK_WIDTH }} />}
            {columns.map((c) => (
              <col key={c.id} style={{ width: c.width }} />
            ))}
          </colgroup>
          <TableHead>
            <TableRow aria-rowindex={1}>
              {selection && (
                <TableCell padding="checkbox">
                  {selection.header ? (
                    <Checkbox
                      size="small"
                      checked={selection.header.checked}
                      indeterminate={selection.header.indeterminate}
                      onChange={selection.header.onChange}
                      slotProps={{ input: { 'aria-label': 'Select all shown' } }}
                    />
                  ) : (
                    <Box component="span" sx={VISUALLY_HIDDEN}>
                      Selected
                    </Box>
                  )}
                </TableCell>
              )}
              {columns.map((c) => {
                const active = sort?.key === c.sortKey;
                return (
                  <TableCell
                    key={c.id}
                    align={c.align}
                    sx={{ whiteSpace: 'nowrap' }}
                    aria-sort={c.sortKey && active ? (sort!.dir === 'asc' ? 'ascending' : 'descending') : undefined}
                  >
                    {c.sortKey && sort ? (
                      <SortHeader
                        label={c.label}
                        active={active}
                        dir={sort.dir}
                        onClick={() => sort.onSort(c.sortKey!)}
                      />
                    ) : (
                      c.label
                    )}
                  </TableCell>
                );
              })}
            </TableRow>
          </TableHead>
          <TableBody>
            {padTop > 0 && (
              <tr aria-hidden style={{ height: padTop }}>
                <td colSpan={span} style={{ padding: 0, border: 0 }} />
              </tr>
            )}
            {items.map((item) => {
              const file = files[item.index];
              return (
                <FileRow
                  key={item.key}
                  file={file}
                  index={item.index}
                  columns={columns}
                  selectable={Boolean(selection)}
                  selected={selection?.has(file.path) ?? false}
                  tint={selection?.tint ?? 'selected'}
                  onToggle={selection?.toggle}
                  measure={virtualizer.measureElement}
                />
              );
            })}
            {padBottom > 0 && (
              <tr aria-hidden style={{ height: padBottom }}>
                <td colSpan={span} style={{ padding: 0, border: 0 }} />
              </tr>
            )}
          </TableBody>
        </Table>
      </Box>
    </Box>
  );
}

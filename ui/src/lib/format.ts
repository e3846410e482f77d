const BYTE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

/** "1.5 KB": the unit is chosen first, then the value is rounded. */
export function formatBytes(bytes: number, decimals = 1): string {
  if (bytes === 0) return '0 B';
  let i = Math.floor(Math.log(bytes) / Math.log(1024));
  // Sizes below one byte or past the last unit stay on the nearest unit.
  if (!Number.isFinite(i) || i < 0) i = 0;
  if (i >= BYTE_UNITS.length) i = BYTE_UNITS.length - 1;
  const value = parseFloat((bytes / Math.pow(1024, i)).toFixed(decimals));
  return `${value} ${BYTE_UNITS[i]}`;
}

export const DATE_LOCALE = 'en-IN';
export const DATE_OPTIONS: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'short', day: '2-digit' };

// One formatter for every call (made on first use, in the time zone of that
// moment): building one per date is what makes a million-row export slow.
// It formats exactly as toLocaleDateString with these options would.
let dateFormat: Intl.DateTimeFormat | undefined;

/** A date in the page's local time zone, e.g. "05 Mar 2024"; "—" for no time. */
export function formatDate(seconds?: number | null): string {
  if (!seconds) return '—';
  dateFormat ??= new Intl.DateTimeFormat(DATE_LOCALE, DATE_OPTIONS);
  return dateFormat.format(new Date(seconds * 1000));
}

const CATEGORY_COLORS: Record<string, string> = {
  image: '#42a5f5',
  video: '#ab47bc',
  audio: '#26c6da',
  document: '#ef5350',
  archive: '#ffa726',
};

export function categoryColor(category: string): string {
  return CATEGORY_COLORS[category] ?? '#78909c';
}

/** Counts with the page locale's thousands separators. */
export function formatCount(n: number): string {
  return n.toLocaleString();
}

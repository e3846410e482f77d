import { DATE_LOCALE, DATE_OPTIONS, formatDate } from '../../lib/format';
import type { FileEntry } from '../../types/native';

export const REPORT_FILE_NAME = 'larkhold_report.csv';
export const REPORT_MEDIA_TYPE = 'text/csv';

const HEADER = ['Name', 'Path', 'Size (bytes)', 'Category', 'Extension', 'Modified'];

/**
 * True for a text a spreadsheet takes as a formula: one that begins with
 * "=", "+", "-", "@", a tab or a carriage return. A file name can be chosen
 * by someone else (a download), so OWASP advises a single quote in front.
 */
function startsLikeFormula(value: string): boolean {
  const c = value.charCodeAt(0);
  return c === 61 || c === 43 || c === 45 || c === 64 || c === 9 || c === 13;
}

/** What goes between a field's quotes: inner quotes doubled, a formula defused. */
function fieldText(value: string): string {
  const text = startsLikeFormula(value) ? `'${value}` : value;
  return text.includes('"') ? text.replaceAll('"', '""') : text;
}

/**
 * A field in double quotes, inner quotes doubled (RFC 4180); one that a
 * spreadsheet would run as a formula gets a single quote in front.
 */
export function csvField(value: string): string {
  return `"${fieldText(value)}"`;
}

const HEADER_RECORD = HEADER.map(csvField).join(',');

/**
 * `formatDate` that formats each local calendar day once: its text depends
 * on the day alone, and formatting is most of the cost of a record.
 */
export function dayCachedFormatDate(): (seconds: number) => string {
  const format = new Intl.DateTimeFormat(DATE_LOCALE, DATE_OPTIONS);
  const byDay = new Map<number, string>();
  const dayText = (date: Date) => {
    const day = date.getFullYear() * 512 + date.getMonth() * 32 + date.getDate();
    let text = byDay.get(day);
    if (text === undefined) {
      text = format.format(date);
      byDay.set(day, text);
    }
    return text;
  };
  // An hour of UTC whose first and last second fall on the same local day,
  // with no change of the zone's offset between them, lies wholly in that
  // day: its text is kept, and a time in it needs no date arithmetic.
  const byHour = new Map<number, string | null>();
  return (seconds) => {
    if (!seconds) return formatDate(seconds);
    const hour = Math.floor(seconds / 3600);
    let text = byHour.get(hour);
    if (text === undefined) {
      const first = new Date(hour * 3_600_000);
      const last = new Date(hour * 3_600_000 + 3_599_000);
      const day = dayText(first);
      text = first.getTimezoneOffset() === last.getTimezoneOffset() && day === dayText(last) ? day : null;
      byHour.set(hour, text);
    }
    return text ?? dayText(new Date(seconds * 1000));
  };
}

export function csvRecord(file: FileEntry, dateText: (seconds: number) => string = formatDate): string {
  // One template: the engine joins its pieces at once, where a chain of
  // concatenations leaves a tree of partial texts to flatten later.
  return `"${fieldText(file.name)}","${fieldText(file.path)}","${file.size}","${fieldText(file.category)}","${fieldText(
    file.extension,
  )}","${fieldText(dateText(file.modified))}"`;
}

/**
 * The whole report in one text: the header, then one record per file, records
 * separated by a line feed, nothing after the last one.
 */
export function reportCsv(files: readonly FileEntry[]): string {
  const dateText = dayCachedFormatDate();
  let text = HEADER_RECORD;
  for (const file of files) text += '\n' + csvRecord(file, dateText);
  return text;
}

export interface CsvBuildOptions {
  /** Called after each slice with the number of files written so far. */
  onProgress?: (done: number) => void;
  /** Longest stretch of work between two yields to the event loop. */
  sliceMs?: number;
  /** Stops the build at the next slice; the answer is then null. */
  signal?: AbortSignal;
}

const yieldToEventLoop = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The same bytes as `reportCsv`, built in time slices so a million rows never
 * hold the page for long. Each slice becomes its own blob part, so the UTF-8
 * encoding is spread over the slices too.
 */
export async function buildReportCsvBlob(
  files: readonly FileEntry[],
  { onProgress, sliceMs = 30, signal }: CsvBuildOptions = {},
): Promise<Blob | null> {
  const dateText = dayCachedFormatDate();
  const parts: Blob[] = [new Blob([HEADER_RECORD])];
  let i = 0;
  while (i < files.length) {
    const start = performance.now();
    // Appending to one text is cheaper here than joining an array of records.
    let text = '';
    // Check the clock every 256 rows, not on each one.
    do {
      const end = Math.min(i + 256, files.length);
      for (; i < end; i++) text += '\n' + csvRecord(files[i], dateText);
    } while (i < files.length && performance.now() - start < sliceMs);
    parts.push(new Blob([text]));
    onProgress?.(i);
    if (i < files.length) await yieldToEventLoop();
    if (signal?.aborted) return null;
  }
  return new Blob(parts, { type: REPORT_MEDIA_TYPE });
}

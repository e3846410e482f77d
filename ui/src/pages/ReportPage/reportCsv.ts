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
  /** Bytes per blob part (tests use small ones). */
  partBytes?: number;
}

const yieldToEventLoop = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Bytes per blob part: the one buffer the whole report is encoded through. */
const PART_BYTES = 1 << 22;

/**
 * Writes text as UTF-8 (lone surrogates as U+FFFD, as a blob of the text
 * would) straight into a byte buffer that becomes a blob part each time it
 * fills. A million records then leave no strings behind for the collector:
 * built as texts, their garbage held several hundred megabytes at once.
 */
class Utf8Parts {
  private buf: Uint8Array<ArrayBuffer>;
  private at = 0;
  readonly parts: Blob[] = [];

  constructor(partBytes: number) {
    this.buf = new Uint8Array(partBytes);
  }

  /** Makes room for `n` more bytes. */
  room(n: number): void {
    if (this.at + n <= this.buf.length) return;
    this.flush();
    if (n > this.buf.length) this.buf = new Uint8Array(n);
  }

  /** The bytes so far become a part; a blob copies them, so the buffer is used again. */
  flush(): void {
    if (this.at === 0) return;
    this.parts.push(new Blob([this.buf.subarray(0, this.at)]));
    this.at = 0;
  }

  byte(b: number): void {
    this.buf[this.at++] = b;
  }

  /** `s` as UTF-8, its double quotes doubled when `quotes`; needs room for 3 bytes per code unit. */
  text(s: string, quotes = false): void {
    const buf = this.buf;
    let at = this.at;
    const n = s.length;
    for (let i = 0; i < n; i++) {
      let c = s.charCodeAt(i);
      if (c < 0x80) {
        buf[at++] = c;
        if (c === 0x22 && quotes) buf[at++] = c;
      } else if (c < 0x800) {
        buf[at++] = 0xc0 | (c >> 6);
        buf[at++] = 0x80 | (c & 0x3f);
      } else {
        if (c >= 0xd800 && c <= 0xdfff) {
          const d = c <= 0xdbff && i + 1 < n ? s.charCodeAt(i + 1) : 0;
          if (d >= 0xdc00 && d <= 0xdfff) {
            const cp = 0x10000 + ((c - 0xd800) << 10) + (d - 0xdc00);
            buf[at++] = 0xf0 | (cp >> 18);
            buf[at++] = 0x80 | ((cp >> 12) & 0x3f);
            buf[at++] = 0x80 | ((cp >> 6) & 0x3f);
            buf[at++] = 0x80 | (cp & 0x3f);
            i++;
            continue;
          }
          c = 0xfffd;
        }
        buf[at++] = 0xe0 | (c >> 12);
        buf[at++] = 0x80 | ((c >> 6) & 0x3f);
        buf[at++] = 0x80 | (c & 0x3f);
      }
    }
    this.at = at;
  }

  /** csvField(value), encoded. */
  field(value: string): void {
    this.room(3 * value.length + 3);
    this.byte(0x22);
    if (startsLikeFormula(value)) this.byte(0x27);
    this.text(value, true);
    this.byte(0x22);
  }

  /** The record csvRecord writes, after a line feed. */
  record(file: FileEntry, dateText: (seconds: number) => string): void {
    this.room(1);
    this.byte(0x0a);
    this.field(file.name);
    this.room(1);
    this.byte(0x2c);
    this.field(file.path);
    const size = String(file.size);
    this.room(size.length + 4);
    this.byte(0x2c);
    this.byte(0x22);
    this.text(size);
    this.byte(0x22);
    this.byte(0x2c);
    this.field(file.category);
    this.room(1);
    this.byte(0x2c);
    this.field(file.extension);
    this.room(1);
    this.byte(0x2c);
    this.field(dateText(file.modified));
  }
}

/**
 * The same bytes as `reportCsv`, built in time slices so a million rows never
 * hold the page for long, and encoded as they are written (see Utf8Parts).
 */
export async function buildReportCsvBlob(
  files: readonly FileEntry[],
  { onProgress, sliceMs = 30, signal, partBytes = PART_BYTES }: CsvBuildOptions = {},
): Promise<Blob | null> {
  const dateText = dayCachedFormatDate();
  const out = new Utf8Parts(partBytes);
  out.room(3 * HEADER_RECORD.length);
  out.text(HEADER_RECORD);
  let i = 0;
  while (i < files.length) {
    const start = performance.now();
    // Check the clock every 256 rows, not on each one.
    do {
      const end = Math.min(i + 256, files.length);
      for (; i < end; i++) out.record(files[i], dateText);
    } while (i < files.length && performance.now() - start < sliceMs);
    onProgress?.(i);
    if (i < files.length) await yieldToEventLoop();
    if (signal?.aborted) return null;
  }
  out.flush();
  return new Blob(out.parts, { type: REPORT_MEDIA_TYPE });
}

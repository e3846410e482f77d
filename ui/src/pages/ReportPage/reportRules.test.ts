import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { FileEntry } from '../../types/native';
import { averageSize, extensionStats, extensionStatsJob, NO_EXTENSION, topExtensions } from './extensionStats';
import { DATE_LOCALE, DATE_OPTIONS } from '../../lib/format';
import { buildReportCsvBlob, csvField, dayCachedFormatDate, reportCsv } from './reportCsv';
import { fileEntry } from '../../test/files';
import { expectSlicedToEqual, SCANNED_FILES } from '../../test/sliced';

function file(over: Partial<FileEntry>): FileEntry {
  return fileEntry('/home/me/a.txt', { size: 1, category: 'document', ...over });
}

describe('extension statistics', () => {
  it('counts and sums per key, files without extension under "(none)"', () => {
    const stats = extensionStats([
      file({ extension: 'jpg', size: 10 }),
      file({ extension: '', size: 4 }),
      file({ extension: 'jpg', size: 20 }),
      file({ extension: '', size: 5 }),
    ]);
    expect([...stats.keys()]).toEqual(['jpg', NO_EXTENSION]);
    expect(stats.get('jpg')).toMatchObject({ count: 2, size: 30 });
    expect(stats.get(NO_EXTENSION)).toMatchObject({ count: 2, size: 9 });
    expect(averageSize(stats.get(NO_EXTENSION)!)).toBe(5); // 4.5 rounds up
  });

  it('keeps the 15 largest of 20 keys, largest first', () => {
    const files = Array.from({ length: 20 }, (_, i) => file({ extension: `e${i}`, size: (i + 1) * 100 }));
    const top = topExtensions(extensionStats(files));
    expect(top).toHaveLength(15);
    expect(top[0]).toMatchObject({ extension: 'e19', size: 2000 });
    expect(top[14]).toMatchObject({ extension: 'e5', size: 600 });
  });

  it('is empty for no files', () => {
    expect(topExtensions(extensionStats([]))).toEqual([]);
  });
});

describe('CSV report', () => {
  beforeAll(() => vi.stubEnv('TZ', 'UTC'));
  afterAll(() => vi.unstubAllEnvs());

  it.each([
    ['plain', '"plain"'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['', '""'],
    ['line\nbreak', '"line\nbreak"'],
    // What a spreadsheet would run as a formula gets a single quote in front.
    ['=HYPERLINK("http://x","y")', '"\'=HYPERLINK(""http://x"",""y"")"'],
    ['+1.pdf', '"\'+1.pdf"'],
    ['-rf', '"\'-rf"'],
    ['@SUM(A1)', '"\'@SUM(A1)"'],
    ['\tindent', '"\'\tindent"'],
    ['\rreturn', '"\'\rreturn"'],
    // Only at the start; anything else stays byte for byte.
    ['a=b-c+d@e', '"a=b-c+d@e"'],
    [' =spaced', '" =spaced"'],
    ["'quoted", '"\'quoted"'],
  ])('quotes %j as %s', (value, field) => {
    expect(csvField(value)).toBe(field);
  });

  const files = [
    file({ name: 'a "b".txt', path: '/x/a "b".txt', size: 12, modified: 1709640000 }),
    file({ name: 'c,d', path: '/x/c,d', size: 0, extension: '', category: 'other', modified: 0 }),
  ];
  const expected =
    '"Name","Path","Size (bytes)","Category","Extension","Modified"\n' +
    '"a ""b"".txt","/x/a ""b"".txt","12","document","txt","05 Mar 2024"\n' +
    '"c,d","/x/c,d","0","other","","—"';

  it('writes the header, one record per file, line feeds between and none at the end', () => {
    expect(reportCsv(files)).toBe(expected);
    expect(reportCsv([])).toBe('"Name","Path","Size (bytes)","Category","Extension","Modified"');
  });

  it('builds the same bytes in slices, as UTF-8 without a byte-order mark', async () => {
    const many = Array.from({ length: 3000 }, (_, i) =>
      file({ name: `ä${i}`, path: `/x/ä${i}`, size: i, modified: i % 2 ? 1709640000 : 0 }),
    );
    const progress: number[] = [];
    // A slice of 0 ms yields after every 256 rows.
    const blob = await buildReportCsvBlob(many, { sliceMs: 0, onProgress: (n) => progress.push(n) });
    expect(blob!.type).toBe('text/csv');
    const bytes = new Uint8Array(await blob!.arrayBuffer());
    expect(bytes[0]).toBe(0x22);
    expect(new TextDecoder().decode(bytes)).toBe(reportCsv(many));
    expect(progress.at(-1)).toBe(3000);
    expect(progress.length).toBeGreaterThan(1);
  });

  it.each([
    ['one part', 1 << 22],
    ['parts smaller than a record', 16],
  ])('encodes every kind of text as a blob of the text would, in %s', async (_, partBytes) => {
    const names = [
      'plain',
      'a "b"',
      '=1+2',
      'café',
      '日本語',
      '📷 photo',
      'x\ud800y',
      'end\udc00',
      '\ud83d',
      'ü'.repeat(40),
    ];
    const odd = names.map((name, i) =>
      file({ name, path: `/x/${name}`, size: i * 1e15, extension: i % 2 ? '' : 'ß', modified: i % 3 ? 1709640000 : 0 }),
    );
    const blob = await buildReportCsvBlob(odd, { sliceMs: 0, partBytes });
    const bytes = new Uint8Array(await blob!.arrayBuffer());
    expect(Array.from(bytes)).toEqual(Array.from(new TextEncoder().encode(reportCsv(odd))));
  });

  it('stops at the next slice when aborted', async () => {
    const many = Array.from({ length: 3000 }, () => file({}));
    const controller = new AbortController();
    const progress: number[] = [];
    const blob = await buildReportCsvBlob(many, {
      sliceMs: 0,
      signal: controller.signal,
      onProgress: (n) => {
        progress.push(n);
        controller.abort();
      },
    });
    expect(blob).toBeNull();
    expect(progress).toEqual([256]);
  });
});

describe('day-cached dates', () => {
  afterAll(() => vi.unstubAllEnvs());

  it.each(['UTC', 'Asia/Kolkata', 'Asia/Kathmandu', 'America/St_Johns', 'Australia/Lord_Howe', 'Pacific/Chatham'])(
    'match toLocaleDateString around every local midnight in %s',
    (zone) => {
      vi.stubEnv('TZ', zone);
      expect(new Date(1_700_000_000_000).getTimezoneOffset() === 0).toBe(zone === 'UTC');
      const cached = dayCachedFormatDate();
      const reference = new Intl.DateTimeFormat(DATE_LOCALE, DATE_OPTIONS);
      // Every 15 minutes for a year: each day boundary and DST change, from both sides.
      for (let t = 1_700_000_000; t < 1_700_000_000 + 365 * 86400; t += 900) {
        const expected = reference.format(new Date(t * 1000));
        if (cached(t) !== expected) throw new Error(`${zone} ${t}: ${cached(t)} ≠ ${expected}`);
      }
      expect(cached(0)).toBe('—');
    },
  );

  it.each([
    // Newfoundland turned its clocks back from 00:01 to 23:01 the day before until 2011.
    ['America/St_Johns', Date.UTC(1995, 9, 27) / 1000],
    ['America/Goose_Bay', Date.UTC(1995, 9, 27) / 1000],
    ['Europe/London', Date.UTC(2024, 2, 29) / 1000],
  ])('match toLocaleDateString each minute around a change of the clocks in %s', (zone, from) => {
    vi.stubEnv('TZ', zone);
    const cached = dayCachedFormatDate();
    const reference = new Intl.DateTimeFormat(DATE_LOCALE, DATE_OPTIONS);
    for (let t = from; t < from + 4 * 86400; t += 60) {
      const expected = reference.format(new Date(t * 1000));
      if (cached(t) !== expected) throw new Error(`${zone} ${t}: ${cached(t)} ≠ ${expected}`);
    }
  });
});

describe('extension statistics worked out in slices', () => {
  it('count and sum each extension, in the order extensions are first seen', () => {
    const keyOf = (f: FileEntry) => f.extension || NO_EXTENSION;
    const keys = [...new Set(SCANNED_FILES.map(keyOf))];
    const plain = new Map(
      keys.map((extension) => {
        const files = SCANNED_FILES.filter((f) => keyOf(f) === extension);
        return [extension, { extension, count: files.length, size: files.reduce((sum, f) => sum + f.size, 0) }];
      }),
    );
    expectSlicedToEqual(extensionStatsJob(SCANNED_FILES), plain);
  });
});

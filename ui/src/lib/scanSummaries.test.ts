import { describe, expect, it } from 'vitest';
import { scanResult } from '../test/renderApp';
import { SCANNED_FILES as FILES, stepped } from '../test/sliced';
import { scanSummary } from './scanSummaries';
import { runToEnd } from './sliced';

describe('scan summaries', () => {
  it('are worked out once per scan and key, and kept apart by both', () => {
    const a = scanResult({ files: FILES });
    const b = scanResult({ files: FILES });
    let made = 0;
    const job = function* () {
      made++;
      yield;
      return { made };
    };
    const first = runToEnd(scanSummary(a, 'k', job));
    // Kept: no work, no pause, the same value.
    expect(stepped(scanSummary(a, 'k', job))).toEqual({ value: first, pauses: 0 });
    expect(runToEnd(scanSummary(a, 'k', job))).toBe(first);
    expect(runToEnd(scanSummary(a, 'other', job))).toEqual({ made: 2 });
    expect(runToEnd(scanSummary(b, 'k', job))).toEqual({ made: 3 });
  });

  it('keep nothing from a job that was dropped half-way', () => {
    const scan = scanResult({ files: [] });
    let made = 0;
    const job = function* () {
      made++;
      yield;
      return made;
    };
    const dropped = scanSummary(scan, 'k', job);
    dropped.next();
    dropped.return(0);
    expect(runToEnd(scanSummary(scan, 'k', job))).toBe(2);
  });
});

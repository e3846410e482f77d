import { describe, expect, it } from 'vitest';
import { DEFAULT_SCAN_OPTIONS } from '../../store/useAppStore';
import type { DriveInfo, ScanOptions } from '../../types/native';
import { scanResult } from '../../test/renderApp';
import {
  SCAN_OPTION_CHIPS,
  SCAN_STEPS,
  addExclusion,
  homeStep,
  removeExclusion,
  toggleOption,
  usedPercent,
} from './homeRules';
import { ringColor } from './UsageRing';

const drive = (over: Partial<DriveInfo> = {}): DriveInfo => ({
  path: '/',
  label: 'Local Disk (/)',
  drive_type: 'fixed',
  total_bytes: 100,
  free_bytes: 60,
  used_bytes: 40,
  ...over,
});

describe('the steps', () => {
  // [scanning, drive selected, result present] → step, then each step's state.
  it.each([
    [false, false, false, 0, ['active', 'pending', 'pending']],
    [false, true, false, 1, ['done', 'active', 'pending']],
    [true, true, false, 2, ['done', 'active', 'pending']],
    [true, false, true, 2, ['done', 'active', 'pending']],
    [false, false, true, 3, ['done', 'done', 'active']],
    // Choosing a drive after a scan makes step 2 active again.
    [false, true, true, 1, ['done', 'active', 'pending']],
  ])('scanning %s, drive %s, result %s: step %i', (scanning, hasDrive, hasResult, step, states) => {
    const got = homeStep({
      scanning,
      selectedDrive: hasDrive ? drive() : null,
      scanResult: hasResult ? scanResult() : null,
    });
    expect(got).toBe(step);
    expect(SCAN_STEPS.map((s) => (s.active(got) ? 'active' : s.done(got) ? 'done' : 'pending'))).toEqual(states);
  });
});

describe('exclusions', () => {
  const withList = (extra_exclude: string[]): ScanOptions => ({ ...DEFAULT_SCAN_OPTIONS, extra_exclude });

  it.each([
    ['  node_modules  ', [], ['node_modules']],
    ['/media/me/Backups', ['node_modules'], ['node_modules', '/media/me/Backups']],
    // Nothing added: the field keeps its text.
    ['node_modules', ['node_modules'], null],
    [' node_modules ', ['node_modules'], null],
    ['   ', [], null],
    ['', ['a'], null],
  ])('adding %j to %j gives %j', (input, before, after) => {
    const got = addExclusion(withList(before), input);
    expect(got?.extra_exclude ?? null).toEqual(after);
  });

  it('removes every equal entry and keeps the other options', () => {
    const options = { ...withList(['a', 'b', 'a']), skip_hidden: false };
    expect(removeExclusion(options, 'a')).toEqual({ ...options, extra_exclude: ['b'] });
  });

  it('toggles one option and leaves the rest', () => {
    expect(toggleOption(DEFAULT_SCAN_OPTIONS, 'skip_temp')).toEqual({ ...DEFAULT_SCAN_OPTIONS, skip_temp: false });
  });
});

describe('drive usage', () => {
  it.each([
    [drive(), 40],
    [drive({ total_bytes: 0, free_bytes: 0, used_bytes: 0 }), 0],
    [drive({ total_bytes: 3, used_bytes: 2 }), 200 / 3],
  ])('%o is %d % used', (d, percent) => {
    expect(usedPercent(d)).toBeCloseTo(percent);
  });

  it.each([
    [0, 'primary'],
    [70, 'primary'],
    [70.5, 'warning'],
    [90, 'warning'],
    [90.1, 'error'],
  ])('a ring at %d % is %s', (percent, colour) => {
    expect(ringColor(percent)).toBe(colour);
  });
});

describe('the Skip Temp tooltip', () => {
  it('names every folder the scanner leaves out for it, and no path of another system', () => {
    const tooltip = SCAN_OPTION_CHIPS.find((c) => c.key === 'skip_temp')!.tooltip;
    const words = new Set(tooltip.toLowerCase().split(/[\s,()/]+/));
    // The scanner's temporary and cache folder names.
    const skipped = [
      'tmp',
      'temp',
      'cache',
      'caches',
      'thumbnails',
      'node_modules',
      '.gradle',
      '.npm',
      '.cargo',
      '__pycache__',
      '.git',
    ];
    expect(skipped.filter((name) => !words.has(name))).toEqual([]);
    expect(tooltip).not.toMatch(/appdata|\\/i);
  });
});

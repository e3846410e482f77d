import { describe, expect, it } from 'vitest';
import { scanResult } from '../test/renderApp';
import type { DriveInfo } from '../types/native';
import { scannedPlace, scannedPlaceName, type ScannedPlace } from './scannedPlace';

const drive = (path: string, label: string): DriveInfo => ({
  path,
  label,
  drive_type: 'fixed',
  total_bytes: 1,
  free_bytes: 0,
  used_bytes: 1,
});
const DATA = drive('/media/me/Data', 'Data (/media/me/Data)');
const ROOT = drive('/', 'Root (/)');

describe('the scanned place', () => {
  it.each<[string, string | null, DriveInfo[], ScannedPlace | null]>([
    [
      'a scanned drive by its label',
      '/media/me/Data',
      [ROOT, DATA],
      { path: '/media/me/Data', label: 'Data (/media/me/Data)', drive: true },
    ],
    [
      'a scanned folder by its path',
      '/home/me/Photos',
      [ROOT, DATA],
      { path: '/home/me/Photos', label: '/home/me/Photos', drive: false },
    ],
    // The drive list was refreshed without the drive: the path still names it.
    [
      'a drive no longer listed by its path',
      '/media/me/Data',
      [ROOT],
      { path: '/media/me/Data', label: '/media/me/Data', drive: false },
    ],
    ['nothing without a scan path', null, [DATA], null],
  ])('names %s', (_, lastScanPath, drives, place) => {
    expect(scannedPlace({ scanResult: scanResult(), lastScanPath, drives })).toEqual(place);
  });

  it('is nothing while no scan result is stored, although the path is kept', () => {
    expect(scannedPlace({ scanResult: null, lastScanPath: '/home/me', drives: [] })).toBeNull();
  });

  it.each<[ScannedPlace, string]>([
    [{ path: '/home/me/Photos', label: '/home/me/Photos', drive: false }, 'Photos'],
    [{ path: '/home/me/Photos/', label: '/home/me/Photos/', drive: false }, 'Photos'],
    [{ path: '/home/me/x\\y', label: '/home/me/x\\y', drive: false }, 'x\\y'],
    [{ path: '/', label: '/', drive: false }, '/'],
    // A drive label carries its mount point: shown whole, never cut at a "/".
    [{ path: '/media/me/Data', label: 'Data (/media/me/Data)', drive: true }, 'Data (/media/me/Data)'],
  ])('calls %j %j in short', (place, name) => {
    expect(scannedPlaceName(place)).toBe(name);
  });
});

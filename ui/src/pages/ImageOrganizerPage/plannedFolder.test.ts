import { describe, expect, it } from 'vitest';
import { plannedDestination, plannedFolder } from './plannedFolder';

describe('planned folder of a preview row', () => {
  it.each([
    [{ exif_date: '2019:07:14 10:22:05', fallback_date: '2001:01:01 00:00:00' }, 'YYYY/MM/DD', '2019/07/14'],
    [{ exif_date: '2019:07:14 10:22:05', fallback_date: '' }, 'YYYY/MM', '2019/07'],
    [{ exif_date: '2021:12:31 23:59:59', fallback_date: '' }, 'YYYY', '2021'],
    [{ exif_date: null, fallback_date: '1970:01:01 00:00:00' }, 'YYYY/MM/DD', '1970/01/01'],
    [{ exif_date: null, fallback_date: '' }, 'YYYY/MM/DD', 'unknown'],
    [{ exif_date: 'unknown', fallback_date: '2001:01:01 00:00:00' }, 'YYYY/MM/DD', 'unknown'],
    [{ exif_date: ' 2019:07:14', fallback_date: '' }, 'YYYY', 'unknown'],
  ] as const)('%j with %s → %s', (image, structure, want) => {
    expect(plannedFolder(image, structure)).toBe(want);
  });

  it('puts the destination in front when there is one', () => {
    const image = { exif_date: '2019:07:14 10:22:05', fallback_date: '' };
    expect(plannedDestination(image, 'YYYY/MM/DD', '/home/me/Photos')).toBe('/home/me/Photos/2019/07/14');
    expect(plannedDestination(image, 'YYYY', '')).toBe('2019');
  });
});

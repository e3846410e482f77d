import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeBridge } from '../test/fakeBridgeSetup';
import { renderApp, scanResult } from '../test/renderApp';
import { expectWarning, otherErrors, unrecordedError } from '../test/unrecorded';
import type { ImageDateInfo } from '../types/native';

const bridge = installFakeBridge();
// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./ImageOrganizerPage'));
beforeEach(() => {
  localStorage.clear();
});

const image = (i: number, exif: string | null): ImageDateInfo => ({
  path: `/p/IMG_${i}.jpg`,
  name: `IMG_${i}.jpg`,
  size: 2048,
  exif_date: exif,
  fallback_date: '2020:02:03 04:05:06',
  has_exif: exif !== null,
});

describe('Image Organizer page', () => {
  it('shows empty counts and a disabled button before the images arrive', async () => {
    renderApp('/organizer', { scanResult: scanResult() });
    expect(await screen.findByText('0 images total')).toBeTruthy();
    expect(screen.getByText('0 with EXIF date')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Copy 0 Images' })).toHaveProperty('disabled', true);
    expect(screen.queryByText('Preview (first 20)')).toBeNull();
  });

  it('sends the chosen images and options and reports the result', async () => {
    const images = [
      image(1, '2019:07:14 10:22:05'),
      image(2, null),
      ...Array.from({ length: 22 }, (_, i) => image(i + 3, '2021:12:31 23:59:59')),
    ];
    bridge().handle('organize_images', () => ({ moved: 22, skipped: 1, errors: ['No date for: IMG_3.jpg'] }));
    renderApp('/organizer', { scanResult: scanResult(), imageDates: images });
    expect(await screen.findByText('24 images total')).toBeTruthy();
    expect(screen.getByText('23 with EXIF date')).toBeTruthy();
    expect(screen.getByText('1 no EXIF (uses file date)')).toBeTruthy();
    expect(screen.getAllByRole('row')).toHaveLength(21); // head + 20
    expect(screen.getByText('2019/07/14')).toBeTruthy();
    expect(screen.getByText('2020/02/03')).toBeTruthy();

    fireEvent.change(screen.getByLabelText('Destination Folder'), { target: { value: '/home/me/Photos' } });
    expect(screen.getByText('/home/me/Photos/2019/07/14')).toBeTruthy();
    expect(screen.getByText('→ /home/me/Photos/YYYY/MM/DD')).toBeTruthy();
    await userEvent.click(screen.getByRole('switch', { name: 'Only organize images with EXIF date' }));
    await userEvent.click(screen.getByRole('combobox', { name: 'Mode' }));
    await userEvent.click(await screen.findByRole('option', { name: 'Move' }));
    await userEvent.click(screen.getByRole('button', { name: 'Move 23 Images' }));

    expect(await screen.findByText('22 images moved successfully.')).toBeTruthy();
    expect(screen.getByText('1 skipped.')).toBeTruthy();
    expect(screen.getByText('No date for: IMG_3.jpg')).toBeTruthy();
    const call = bridge().calls.find((c) => c.cmd === 'organize_images')!;
    expect((call.args.images as ImageDateInfo[]).map((i) => i.name)).not.toContain('IMG_2.jpg');
    expect(call.args.opts).toEqual({ destination: '/home/me/Photos', mode: 'move', structure: 'YYYY/MM/DD' });

    // The verb follows the mode chosen now.
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await userEvent.click(screen.getByRole('combobox', { name: 'Mode' }));
    await userEvent.click(await screen.findByRole('option', { name: 'Copy (safe)' }));
    expect(screen.getByText('22 images copied successfully.')).toBeTruthy();
  });

  it('shows first, as a warning, why moves that were made cannot be undone', async () => {
    // More errors follow than the page lists.
    bridge().handle('organize_images', () => ({
      moved: 2,
      skipped: 0,
      errors: [unrecordedError('moves'), ...otherErrors(5)],
    }));
    renderApp('/organizer', { scanResult: scanResult(), imageDates: [image(1, null), image(2, null)] });
    fireEvent.change(await screen.findByLabelText('Destination Folder'), { target: { value: '/home/me/Photos' } });
    await userEvent.click(screen.getByRole('combobox', { name: 'Mode' }));
    await userEvent.click(await screen.findByRole('option', { name: 'Move' }));
    await userEvent.click(screen.getByRole('button', { name: 'Move 2 Images' }));

    expect(await screen.findByText('2 images moved successfully.')).toBeTruthy();
    expectWarning(unrecordedError('moves'));
  });
});

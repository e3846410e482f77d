import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderApp, scanResult } from '../test/renderApp';
import { preloadAllPages } from '../test/pages';
import { useAppStore } from '../store/useAppStore';
import { PAGE_LEFT_QUIET_MS } from '../hooks/usePageLeftHint';
import type { DriveInfo } from '../types/native';

const GiB = 1024 ** 3;
const DATA: DriveInfo = {
  path: '/media/me/Data',
  label: 'Data (/media/me/Data)',
  drive_type: 'fixed',
  total_bytes: 0,
  free_bytes: 0,
  used_bytes: 0,
};

// The tests below show and move between many pages.
beforeAll(preloadAllPages);
beforeEach(() => localStorage.clear());

const navItem = (name: string) => screen.getByRole('button', { name });
const isDisabled = (el: HTMLElement) => el.getAttribute('aria-disabled') === 'true';

describe('drawer', () => {
  it.each(['/scanning', '/profiles'])('is not shown on %s', async (route) => {
    renderApp(route);
    await screen.findByRole('heading');
    // The Profiles page shows the brand itself; the drawer's header is what must be absent.
    expect(screen.queryByRole('button', { name: 'Switch to dark mode' })).toBeNull();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it.each(['/', '/dashboard', '/no-such-page'])('is shown on %s', (route) => {
    renderApp(route);
    expect(screen.getByRole('navigation')).toBeTruthy();
    expect(screen.getByText('Larkhold')).toBeTruthy();
  });

  it('hides the Analyze and Organize groups until a scan result exists', () => {
    const { unmount } = renderApp('/');
    expect(screen.queryByText('Analyze')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Dashboard' })).toBeNull();
    expect(screen.getByText('No drive scanned yet')).toBeTruthy();
    expect(navItem('History')).toBeTruthy();
    unmount();

    renderApp('/', { scanResult: scanResult() });
    expect(screen.getByText('Analyze')).toBeTruthy();
    expect(screen.getByText('Organize')).toBeTruthy();
    expect(navItem('Dashboard')).toBeTruthy();
    expect(navItem('Report')).toBeTruthy();
    expect(screen.queryByText('No drive scanned yet')).toBeNull();
  });
});

describe('navigation', () => {
  it('moves to the clicked page and marks its item selected', async () => {
    const user = userEvent.setup();
    renderApp('/', { scanResult: scanResult() });
    await user.click(navItem('Large & Temp'));
    expect(window.location.hash).toBe('#/large-files');
    expect(await screen.findByRole('heading', { name: 'File Cleaner' })).toBeTruthy();
    expect(navItem('Large & Temp').classList.contains('Mui-selected')).toBe(true);
    expect(navItem('Home').classList.contains('Mui-selected')).toBe(false);
  });

  it('tells the shell once the user has left a page and the window alone', async () => {
    // The quiet second runs on the test's clock, so a slow render cannot use it up.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let left = 0;
    window.__larkholdPageLeft = () => left++;
    try {
      renderApp('/', { scanResult: scanResult() });
      fireEvent.click(navItem('Large & Temp'));
      await act(async () => {});
      expect(screen.getByRole('heading', { name: 'File Cleaner' })).toBeTruthy();
      act(() => vi.advanceTimersByTime(PAGE_LEFT_QUIET_MS - 1));
      expect(left).toBe(0);
      act(() => vi.advanceTimersByTime(1));
      expect(left).toBe(1);
    } finally {
      delete window.__larkholdPageLeft;
      vi.useRealTimers();
    }
  });

  it('names each group and marks the current page for assistive technology', async () => {
    const user = userEvent.setup();
    renderApp('/', { scanResult: scanResult() });
    for (const name of ['Main', 'Analyze', 'Organize', 'Tools']) {
      const list = screen.getByRole('list', { name });
      // Every entry is a list item holding its button.
      for (const button of within(list).getAllByRole('button')) {
        expect(button.parentElement?.closest('li')?.parentElement).toBe(list);
      }
    }
    expect(navItem('Home').getAttribute('aria-current')).toBe('page');
    await user.click(navItem('History'));
    expect(navItem('History').getAttribute('aria-current')).toBe('page');
    expect(navItem('Home').hasAttribute('aria-current')).toBe(false);
  });

  it('shows the same page for /smart-move and /smart-organizer', async () => {
    renderApp('/smart-move');
    expect(await screen.findByRole('heading', { name: 'Smart Organizer' })).toBeTruthy();
  });

  it('goes Home from the no-scan card', async () => {
    const user = userEvent.setup();
    renderApp('/history');
    await user.click(screen.getByRole('button', { name: 'Go to Home' }));
    expect(window.location.hash).toBe('#/');
  });

  it('names the last scanned folder in the recent card, which opens the Dashboard', async () => {
    const user = userEvent.setup();
    renderApp('/', {
      scanResult: scanResult({ total_files: 12345, total_size: 1536 }),
      lastScanPath: '/home/me/Photos/',
    });
    const card = screen.getByText('Photos').closest('[role="button"]') as HTMLElement;
    expect(within(card).getByText('12,345 files · 1.5 KB')).toBeTruthy();
    await user.click(card);
    expect(window.location.hash).toBe('#/dashboard');
  });

  it('shows a drive label whole and no recent card without a location', () => {
    const { unmount } = renderApp('/', { scanResult: scanResult() });
    expect(screen.queryByText('Most Recent')).toBeNull();
    expect(screen.getByText('Drive')).toBeTruthy();
    unmount();

    renderApp('/', { scanResult: scanResult(), lastScanPath: DATA.path, drives: [DATA] });
    expect(screen.getByText('Most Recent')).toBeTruthy();
    expect(screen.getAllByText('Data (/media/me/Data)')).toHaveLength(2);
  });

  it('names what was scanned, not the drive chosen on Home since', () => {
    const other = { ...DATA, path: '/media/me/Stick', label: 'Stick (/media/me/Stick)' };
    renderApp('/', {
      scanResult: scanResult(),
      lastScanPath: '/home/me/Photos',
      customPath: '/home/me/Photos',
      drives: [DATA, other],
      selectedDrive: other,
    });
    const drawer = within(screen.getByRole('navigation').parentElement!);
    expect(drawer.getByText('Photos')).toBeTruthy();
    expect(drawer.getByText('/home/me/Photos')).toBeTruthy();
    expect(drawer.queryByText(/Stick/)).toBeNull();
    // The card un-ticked: still the scanned folder, never "Drive".
    act(() => useAppStore.setState({ selectedDrive: null, customPath: null }));
    expect(drawer.getByText('/home/me/Photos')).toBeTruthy();
    expect(drawer.queryByText('Drive')).toBeNull();
  });
});

describe('lock rules', () => {
  it('locks everything but the Analyze page being shown while analysing', async () => {
    const user = userEvent.setup();
    renderApp('/dashboard', { scanResult: scanResult(), analyzing: true });
    const drawer = screen.getByRole('navigation').parentElement!;
    expect(within(drawer).getByRole('status').textContent).toBe('Analyzing…');
    expect(isDisabled(navItem('Dashboard'))).toBe(false);
    for (const name of ['Home', 'Templates', 'Duplicates', 'Report', 'History', 'Folder Theme']) {
      expect(isDisabled(navItem(name)), name).toBe(true);
    }
    await user.hover(navItem('History').parentElement!);
    expect((await screen.findByRole('tooltip')).textContent).toBe('Analysis in progress — wait for it to finish');
  });

  it('keeps a non-Analyze page locked even while it is shown', () => {
    renderApp('/history', { scanResult: scanResult(), analyzing: true });
    expect(isDisabled(navItem('History'))).toBe(true);
  });

  it('locks nothing when no analysis runs', () => {
    renderApp('/dashboard', { scanResult: scanResult() });
    expect(screen.getAllByRole('button').some(isDisabled)).toBe(false);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    ['/dashboard', true],
    ['/duplicates', false],
  ])('on %s the Duplicates spinner shows: %s', (route, spinning) => {
    renderApp(route, { scanResult: scanResult(), findingDuplicates: true });
    expect(screen.getByRole('status').textContent).toBe('Finding duplicates…');
    expect(within(navItem('Duplicates')).queryByRole('progressbar') !== null).toBe(spinning);
  });
});

describe('footer', () => {
  it.each([
    [750 * GiB, '100%', '750 GB'],
    [250 * GiB, '50%', '250 GB'],
    [0, '0%', '0 B'],
  ])('a scan of %s bytes fills the bar to %s', (size, width, text) => {
    renderApp('/', { scanResult: scanResult({ total_size: size }) });
    expect(screen.getByTestId('footer-bar').style.width).toBe(width);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it.each([
    [false, '1,234 files scanned'],
    [true, '1,234 files scanned · partial'],
  ])('cancelled %s reads "%s"', (cancelled, line) => {
    renderApp('/', { scanResult: scanResult({ total_files: 1234, cancelled }) });
    const footer = screen.getByRole('contentinfo');
    expect(within(footer).getByText(line)).toBeTruthy();
  });

  it('says no drive is selected before any scan', () => {
    renderApp('/');
    expect(within(screen.getByRole('contentinfo')).getByText('No drive selected')).toBeTruthy();
  });
});

describe('theme switch', () => {
  it('toggles the mode, the brand dot and the colour scheme, and persists', async () => {
    const user = userEvent.setup();
    renderApp('/');
    const root = document.documentElement.style;
    expect(root.getPropertyValue('--lh-brand-dot')).toBe('#fafafc');
    await user.click(screen.getByRole('button', { name: 'Switch to dark mode' }));
    await waitFor(() => expect(root.getPropertyValue('--lh-brand-dot')).toBe('#161618'));
    expect(root.getPropertyValue('color-scheme')).toBe('dark');
    expect(useAppStore.getState().themeMode).toBe('dark');
    expect(JSON.parse(localStorage.getItem('larkhold-store')!).state.themeMode).toBe('dark');
    expect(screen.getByRole('button', { name: 'Switch to light mode' })).toBeTruthy();
  });
});

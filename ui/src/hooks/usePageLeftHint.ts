import { useEffect, useRef } from 'react';

/** How long the user must leave the window alone after a page was left. */
export const PAGE_LEFT_QUIET_MS = 1000;

// What the user does; scrolling is caught from any element.
const INPUT_EVENTS = ['pointerdown', 'keydown', 'wheel', 'scroll', 'touchstart'] as const;

/**
 * Tells the shell that the user has left a page: what it derived is garbage
 * now and the web process may collect it (see the page extension). That
 * collection holds the page for a moment, so the call waits until the user
 * has left the window alone for a second after the change; another change
 * or any input in between starts the wait again. Nothing happens without
 * the extension.
 */
export function usePageLeftHint(pathname: string): void {
  const shown = useRef<string | null>(null);
  const waiting = useRef<{ restart: () => void; stop: () => void } | null>(null);

  useEffect(() => {
    const previous = shown.current;
    shown.current = pathname;
    if (previous === null || previous === pathname) return;
    if (waiting.current) {
      waiting.current.restart();
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = () => {
      clearTimeout(timer);
      for (const e of INPUT_EVENTS) window.removeEventListener(e, restart, true);
      waiting.current = null;
    };
    const restart = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        stop();
        window.__larkholdPageLeft?.();
      }, PAGE_LEFT_QUIET_MS);
    };
    for (const e of INPUT_EVENTS) window.addEventListener(e, restart, { capture: true, passive: true });
    waiting.current = { restart, stop };
    restart();
  }, [pathname]);

  useEffect(() => () => waiting.current?.stop(), []);
}

import { useEffect, useRef } from 'react';

/**
 * Tells the shell, once the next page is shown, that the user has left a
 * page: its derived lists are garbage now and the web process may collect
 * them (see the page extension). Nothing happens without the extension.
 */
export function usePageLeftHint(pathname: string): void {
  const shown = useRef<string | null>(null);
  useEffect(() => {
    if (shown.current !== null && shown.current !== pathname) window.__larkholdPageLeft?.();
    shown.current = pathname;
  }, [pathname]);
}

import { useEffect, useRef } from 'react';

/** Window events the frame's keyboard shortcuts send for pages to act on. */
export const DELETE_SHORTCUT_EVENT = 'larkhold:delete-shortcut';
export const SELECT_ALL_SHORTCUT_EVENT = 'larkhold:select-all-shortcut';
export const ESCAPE_EVENT = 'larkhold:escape';

export interface ShortcutHandlers {
  onDelete?: () => void;
  onSelectAll?: () => void;
  onEscape?: () => void;
}

/**
 * Listens to the shortcut events while the page is shown. The handlers of
 * the latest render run, so they always see the current list and selection.
 */
export function useShortcutEvents(handlers: ShortcutHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;

  useEffect(() => {
    const onDelete = () => latest.current.onDelete?.();
    const onSelectAll = () => latest.current.onSelectAll?.();
    const onEscape = () => latest.current.onEscape?.();
    window.addEventListener(DELETE_SHORTCUT_EVENT, onDelete);
    window.addEventListener(SELECT_ALL_SHORTCUT_EVENT, onSelectAll);
    window.addEventListener(ESCAPE_EVENT, onEscape);
    return () => {
      window.removeEventListener(DELETE_SHORTCUT_EVENT, onDelete);
      window.removeEventListener(SELECT_ALL_SHORTCUT_EVENT, onSelectAll);
      window.removeEventListener(ESCAPE_EVENT, onEscape);
    };
  }, []);
}

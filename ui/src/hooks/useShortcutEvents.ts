import { useEffect, useRef } from 'react';
import { DELETE_SHORTCUT_EVENT, ESCAPE_EVENT, SELECT_ALL_SHORTCUT_EVENT } from '../lib/windowEvents';

export interface ShortcutHandlers {
  onDelete?: () => void;
  onSelectAll?: () => void;
  onEscape?: () => void;
}

/**
 * Listens to the frame's keyboard-shortcut events while the page is shown. The handlers of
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

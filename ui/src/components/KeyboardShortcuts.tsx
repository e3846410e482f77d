import { useEffect } from 'react';
import { useAppStore } from '../store/useAppStore';
import {
  DELETE_SHORTCUT_EVENT,
  ESCAPE_EVENT,
  FOCUS_FILTER_EVENT,
  SELECT_ALL_SHORTCUT_EVENT,
  UNDO_EVENT,
  UNDO_SHORTCUT_EVENT,
} from '../lib/windowEvents';

export type ShortcutAction =
  { kind: 'none' } | { kind: 'undo' } | { kind: 'send'; event: string; preventDefault: boolean };

type KeyInfo = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'target'>;

const NONE: ShortcutAction = { kind: 'none' };

// Inputs that take no typing: a ticked check box keeps the focus, and the
// Delete key must still delete the rows it selected.
const NON_TEXT_INPUTS = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'image', 'range', 'color', 'file']);

/** Keys typed here belong to the field (its own undo, select-all, deletion). */
export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const tag = target.tagName.toLowerCase();
  if (tag === 'input') return !NON_TEXT_INPUTS.has((target as HTMLInputElement).type);
  return tag === 'textarea' || (target as HTMLElement).isContentEditable;
}

/** What a keydown does; the first matching row decides. */
export function shortcutFor(e: KeyInfo): ShortcutAction {
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.toLowerCase();
  const inField = isTextField(e.target);
  const send = (event: string, preventDefault: boolean): ShortcutAction =>
    inField ? NONE : { kind: 'send', event, preventDefault };

  if (ctrl && key === 'z' && !e.shiftKey) return inField ? NONE : { kind: 'undo' };
  if (e.key === 'Delete') return send(DELETE_SHORTCUT_EVENT, false);
  if (ctrl && key === 'a') return send(SELECT_ALL_SHORTCUT_EVENT, true);
  if (ctrl && key === 'f') return send(FOCUS_FILTER_EVENT, true);
  if (e.key === 'Escape') return { kind: 'send', event: ESCAPE_EVENT, preventDefault: false };
  return NONE;
}

/** Turns a few global keys into window events that pages may act on. */
export default function KeyboardShortcuts() {
  const popUndo = useAppStore((s) => s.popUndo);

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      const action = shortcutFor(e);
      if (action.kind === 'undo') {
        e.preventDefault();
        const entry = popUndo();
        if (entry) window.dispatchEvent(new CustomEvent(UNDO_EVENT, { detail: entry }));
        window.dispatchEvent(new CustomEvent(UNDO_SHORTCUT_EVENT));
      } else if (action.kind === 'send') {
        if (action.preventDefault) e.preventDefault();
        window.dispatchEvent(new CustomEvent(action.event));
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [popUndo]);

  return null;
}

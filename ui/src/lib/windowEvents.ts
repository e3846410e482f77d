// Window events of the page (custom events on `window`). The store sends
// UNDO_TOAST_EVENT; the keyboard shortcuts send the rest.
export { UNDO_TOAST_EVENT } from '../store/useAppStore';

/** Ctrl+Z outside a text field; detail: the client undo entry it removed. */
export const UNDO_EVENT = 'larkhold:undo';
/** Ctrl+Z outside a text field, whether or not an entry was removed. */
export const UNDO_SHORTCUT_EVENT = 'larkhold:undo-shortcut';
/** Delete outside a text field: delete the selected rows. */
export const DELETE_SHORTCUT_EVENT = 'larkhold:delete-shortcut';
/** Ctrl+A outside a text field: select every visible row. */
export const SELECT_ALL_SHORTCUT_EVENT = 'larkhold:select-all-shortcut';
/** Ctrl+F outside a text field. */
export const FOCUS_FILTER_EVENT = 'larkhold:focus-filter';
/** Escape anywhere: clear the selection. */
export const ESCAPE_EVENT = 'larkhold:escape';

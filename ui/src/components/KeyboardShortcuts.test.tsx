import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fireEvent, render } from '@testing-library/react';
import { INITIAL_STATE, useAppStore, type NewClientUndoEntry } from '../store/useAppStore';
import KeyboardShortcuts from './KeyboardShortcuts';

const EVENTS = [
  'larkhold:undo',
  'larkhold:undo-shortcut',
  'larkhold:delete-shortcut',
  'larkhold:select-all-shortcut',
  'larkhold:focus-filter',
  'larkhold:escape',
];

let heard: { type: string; detail: unknown }[];
const record = (e: Event) => heard.push({ type: e.type, detail: (e as CustomEvent).detail });

beforeEach(() => {
  heard = [];
  useAppStore.setState({ ...INITIAL_STATE });
  EVENTS.forEach((name) => window.addEventListener(name, record));
});
afterEach(() => {
  EVENTS.forEach((name) => window.removeEventListener(name, record));
});

type Target = 'body' | 'input' | 'textarea' | 'editable' | 'checkbox';

function setup(where: Target) {
  const { container } = render(
    <>
      <KeyboardShortcuts />
      <input data-testid="input" />
      <input data-testid="checkbox" type="checkbox" />
      <textarea data-testid="textarea" />
      <div data-testid="editable" contentEditable suppressContentEditableWarning />
    </>,
  );
  if (where === 'body') return document.body;
  const el = container.querySelector(`[data-testid="${where}"]`) as HTMLElement;
  // jsdom does not derive isContentEditable from the attribute.
  if (where === 'editable') Object.defineProperty(el, 'isContentEditable', { value: true });
  return el;
}

/** Presses a key on `where`; answers the events sent and whether the default was prevented. */
function press(where: Target, init: KeyboardEventInit) {
  const target = setup(where);
  const notPrevented = fireEvent.keyDown(target, init);
  return { sent: heard.map((h) => h.type), prevented: !notPrevented };
}

describe('keyboard shortcuts', () => {
  it.each<[string, Target, KeyboardEventInit, string[], boolean]>([
    ['Ctrl+Z', 'body', { key: 'z', ctrlKey: true }, ['larkhold:undo-shortcut'], true],
    ['Meta+Z', 'body', { key: 'z', metaKey: true }, ['larkhold:undo-shortcut'], true],
    ['Ctrl+Z (caps)', 'body', { key: 'Z', ctrlKey: true }, ['larkhold:undo-shortcut'], true],
    ['Ctrl+Z in a field', 'input', { key: 'z', ctrlKey: true }, [], false],
    ['Ctrl+Shift+Z', 'body', { key: 'Z', ctrlKey: true, shiftKey: true }, [], false],
    ['Delete', 'body', { key: 'Delete' }, ['larkhold:delete-shortcut'], false],
    ['Delete in a textarea', 'textarea', { key: 'Delete' }, [], false],
    // A row's check box keeps the focus after a click; it takes no typing.
    ['Delete on a ticked check box', 'checkbox', { key: 'Delete' }, ['larkhold:delete-shortcut'], false],
    ['Ctrl+A on a check box', 'checkbox', { key: 'a', ctrlKey: true }, ['larkhold:select-all-shortcut'], true],
    ['Backspace', 'body', { key: 'Backspace' }, [], false],
    ['Ctrl+A', 'body', { key: 'a', ctrlKey: true }, ['larkhold:select-all-shortcut'], true],
    ['Meta+A', 'body', { key: 'A', metaKey: true }, ['larkhold:select-all-shortcut'], true],
    ['Ctrl+A in an editable element', 'editable', { key: 'a', ctrlKey: true }, [], false],
    ['A alone', 'body', { key: 'a' }, [], false],
    ['Ctrl+F', 'body', { key: 'f', ctrlKey: true }, ['larkhold:focus-filter'], true],
    ['Ctrl+F in a field', 'input', { key: 'f', ctrlKey: true }, [], false],
    ['Escape', 'body', { key: 'Escape' }, ['larkhold:escape'], false],
    ['Escape in a field', 'input', { key: 'Escape' }, ['larkhold:escape'], false],
  ])('%s sends %j (default prevented: %s)', (_, where, init, events, prevented) => {
    const got = press(where, init);
    expect(got.sent).toEqual(events);
    expect(got.prevented).toBe(prevented);
  });

  it('Ctrl+Z outside a field takes the newest client entry off the stack and sends it first', () => {
    const entry = (summary: string): NewClientUndoEntry => ({
      kind: 'delete',
      summary,
      items: [{ from: `/x/${summary}`, to: 'trash' }],
    });
    useAppStore.getState().pushUndo(entry('older'));
    useAppStore.getState().pushUndo(entry('newer'));
    heard = [];
    setup('body');

    fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true });
    expect(heard.map((h) => h.type)).toEqual(['larkhold:undo', 'larkhold:undo-shortcut']);
    expect((heard[0].detail as { summary: string }).summary).toBe('newer');
    expect(useAppStore.getState().undoStack.map((e) => e.summary)).toEqual(['older']);

    // In a field the stack is left alone.
    fireEvent.keyDown(document.querySelector('input')!, { key: 'z', ctrlKey: true });
    expect(useAppStore.getState().undoStack).toHaveLength(1);
  });
});

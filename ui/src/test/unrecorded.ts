import { screen } from '@testing-library/react';
import { expect } from 'vitest';

/** The error put in front of a batch's errors when the batch could not be written to the undo log. */
export function unrecordedError(what: 'renames' | 'moves'): string {
  return `/home/me/.local/share/larkhold/undo.jsonl: the ${what} were made but cannot be undone: Read-only file system (os error 30)`;
}

/** `n` errors of single files or folders, to follow it. */
export function otherErrors(n: number): string[] {
  return Array.from({ length: n }, (_, i) => `f${i}.jpg: Permission denied (os error 13)`);
}

/** `text` is on screen, in an alert that warns rather than tells of success. */
export function expectWarning(text: string): void {
  const alert = screen.getByText(text).closest('.MuiAlert-root');
  expect(alert?.className).toContain('MuiAlert-colorWarning');
}

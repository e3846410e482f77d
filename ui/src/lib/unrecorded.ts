import type { TemplateApplyResult } from '../types/native';

// A batch of renames or moves that was made but could not be written to the
// undo log answers with one extra error in front of the others:
// "<data folder>/undo.jsonl: the renames were made but cannot be undone: <reason>"
// ("moves" for the commands that move; "… cannot be undone until the log can
// be written: …" when they wait beside the log for it). The files are where
// the batch put them; only the way back is missing, so the entry names no file.
const UNRECORDED =
  /\/undo\.jsonl: the (?:renames|moves) were made but cannot be undone(?: until the log can be written)?: /;

/** The entry saying the batch cannot be undone, when the errors start with one. */
export function unrecordedBatch(errors: readonly string[]): string | null {
  const first = errors[0];
  return first !== undefined && UNRECORDED.test(first) ? first : null;
}

/** The errors about single files: all but that entry. */
export function fileErrors(errors: readonly string[]): readonly string[] {
  return unrecordedBatch(errors) === null ? errors : errors.slice(1);
}

/**
 * Every error of a template apply, the one about the undo log first: it
 * concerns the whole batch, and a page may show only the first few.
 */
export function templateApplyErrors(result: TemplateApplyResult): string[] {
  const unrecorded = unrecordedBatch(result.route_errors);
  return [...(unrecorded === null ? [] : [unrecorded]), ...result.folder_errors, ...fileErrors(result.route_errors)];
}

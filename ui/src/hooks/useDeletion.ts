import { useCallback, useRef, useState } from 'react';
import { invoke } from '../bridge';
import { deletedPaths, movedToTrashSummary } from '../lib/deletion';
import { noteTrashed } from '../lib/trashed';
import { useAppStore } from '../store/useAppStore';
import type { DeleteResult } from '../types/native';

export interface DeletionOptions {
  command: 'delete_files' | 'delete_folders';
  /** The noun of the undo toast's sentence ("duplicate"); without it no undo entry is pushed. */
  undoNoun?: string;
}

export interface Deletion {
  deleting: boolean;
  /** The answer of the last deletion, for the outcome alert. */
  result: DeleteResult | null;
  dismiss(): void;
  /**
   * Moves `paths` to the trash and answers the paths that are gone (failed
   * ones are not), or null when nothing ran: a deletion already running, or
   * the call rejected, which changes nothing and shows no message.
   */
  run(paths: string[]): Promise<Set<string> | null>;
}

/** Sends paths to the trash, keeps the outcome to show and offers the undo toast. */
export function useDeletion({ command, undoNoun }: DeletionOptions): Deletion {
  const pushUndo = useAppStore((s) => s.pushUndo);
  const [deleting, setDeleting] = useState(false);
  const [result, setResult] = useState<DeleteResult | null>(null);
  // A second Delete key press can come before the flag's re-render.
  const running = useRef(false);

  const run = useCallback(
    async (paths: string[]) => {
      if (running.current) return null;
      running.current = true;
      setDeleting(true);
      try {
        const answer = await invoke(command, { paths });
        setResult(answer);
        if (undoNoun && answer.deleted > 0) {
          pushUndo({
            kind: 'delete',
            summary: movedToTrashSummary(answer.deleted, undoNoun),
            items: paths.map((from) => ({ from, to: 'trash' as const })),
          });
        }
        const gone = deletedPaths(paths, answer);
        // Files trashed from any page stay out of every file list of this scan.
        if (command === 'delete_files') noteTrashed(useAppStore.getState().scanResult, gone);
        return gone;
      } catch {
        return null;
      } finally {
        running.current = false;
        setDeleting(false);
      }
    },
    [command, undoNoun, pushUndo],
  );

  const dismiss = useCallback(() => setResult(null), []);
  return { deleting, result, dismiss, run };
}

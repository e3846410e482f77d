import { joinPath, parentOf } from '../../lib/posixPath';
import type { FileEntry } from '../../types/native';

export const INBOX_FOLDERS = ['Downloads', 'Desktop', 'Documents'] as const;
export const THUMBNAIL_PX = 300;

/** A shortcut folder below the home folder. */
export function shortcutPath(home: string, name: string): string {
  return joinPath(home, name);
}

/** Where a move puts `file`: the destination (one trailing "/" dropped), then its name. */
export function moveDestination(file: FileEntry, destination: string): string {
  const folder = destination.endsWith('/') ? destination.slice(0, -1) : destination;
  return `${folder}/${file.name}`;
}

/** Where a rename puts `file`: its own folder, then the new name. */
export function renameDestination(file: FileEntry, newName: string): string {
  return joinPath(parentOf(file.path) ?? '', newName);
}

/**
 * Why a destination cannot be used, or null. A relative path would be taken
 * from the program's working folder, not from anything the user sees.
 */
export function destinationProblem(destination: string): string | null {
  if (destination === '') return '';
  return destination.startsWith('/') ? null : 'Enter a full path that starts with /';
}

/** Why a new name cannot be used, or null. A "/" would move the file, not rename it. */
export function newNameProblem(newName: string, currentName: string): string | null {
  if (newName === '' || newName === currentName) return '';
  if (newName.includes('/')) return 'A name cannot contain /';
  if (newName === '.' || newName === '..') return 'Choose another name';
  return null;
}

/** The files not yet handled, in list order. */
export function remainingFiles(files: FileEntry[], done: ReadonlySet<string>): FileEntry[] {
  return done.size === 0 ? files : files.filter((f) => !done.has(f.path));
}

const CATEGORY_EMOJI: Record<string, string> = {
  image: '🖼️',
  video: '🎬',
  audio: '🎵',
  document: '📄',
  archive: '📦',
};

export function categoryEmoji(category: string): string {
  return CATEGORY_EMOJI[category] ?? '📁';
}

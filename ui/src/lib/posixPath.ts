// Pieces of the paths the native side hands over. They are POSIX paths: only
// "/" separates; a backslash is an ordinary character of a name.

/** The text after the last "/": the whole path when it has none, "" when it ends in "/". */
export function lastPiece(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** The last piece that is not empty ("c" of "/a/b/c/"); the whole path when every piece is. */
export function lastNamedPiece(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed === '' ? path : lastPiece(trimmed);
}

/**
 * The folder that holds `path`: the text before the last "/" ("/" for a
 * piece right under the root), or null when the path has no "/".
 */
export function parentOf(path: string): string | null {
  const i = path.lastIndexOf('/');
  if (i < 0) return null;
  return i === 0 ? '/' : path.slice(0, i);
}

/** `base` and `name` with one "/" between them; `name` alone when `base` is empty. */
export function joinPath(base: string, name: string): string {
  if (base === '') return name;
  return base.endsWith('/') ? base + name : `${base}/${name}`;
}

/** True for a path that starts at the root; relative ones would be read from the program's working folder. */
export function isAbsolute(path: string): boolean {
  return path.startsWith('/');
}

// Edits of a template's folder tree and the folder dialog's extension rules.
import type { TemplateFolderNode } from '../../types/templates';

export const FOLDER_COLORS = [
  '#5c6bc0',
  '#42a5f5',
  '#ab47bc',
  '#26c6da',
  '#66bb6a',
  '#ef5350',
  '#ffa726',
  '#ec407a',
  '#26a69a',
  '#1e88e5',
  '#78909c',
  '#ffca28',
];

export const EXTENSION_PRESETS: { label: string; extensions: string[] }[] = [
  { label: 'PDF', extensions: ['pdf'] },
  { label: 'Word', extensions: ['docx', 'doc', 'rtf', 'odt'] },
  { label: 'Excel', extensions: ['xlsx', 'xls', 'ods', 'csv'] },
  { label: 'PowerPoint', extensions: ['pptx', 'ppt', 'odp', 'key'] },
  { label: 'Text', extensions: ['txt', 'md', 'log'] },
  { label: 'eBooks', extensions: ['epub', 'mobi', 'azw', 'azw3'] },
  { label: 'Images', extensions: ['jpg', 'jpeg', 'png', 'gif', 'webp', 'bmp', 'tiff', 'heic'] },
  { label: 'Videos', extensions: ['mp4', 'mov', 'avi', 'mkv', 'webm', 'm4v'] },
  { label: 'Audio', extensions: ['mp3', 'wav', 'flac', 'aac', 'ogg', 'm4a'] },
  { label: 'Archives', extensions: ['zip', 'rar', '7z', 'tar', 'gz'] },
  { label: 'Code', extensions: ['js', 'ts', 'py', 'rs', 'go', 'java', 'cpp', 'cs', 'html', 'css'] },
];

/** Folders at every depth. */
export function countFolders(folders: TemplateFolderNode[]): number {
  return folders.reduce((n, f) => n + 1 + countFolders(f.subfolders ?? []), 0);
}

/** Replaces the folder with the same id, wherever it is. */
export function replaceFolder(folders: TemplateFolderNode[], updated: TemplateFolderNode): TemplateFolderNode[] {
  return folders.map((f) =>
    f.id === updated.id ? updated : { ...f, subfolders: replaceFolder(f.subfolders ?? [], updated) },
  );
}

/** Appends `child` to the subfolders of the folder with `parentId`, wherever it is. */
export function addSubfolder(
  folders: TemplateFolderNode[],
  parentId: string,
  child: TemplateFolderNode,
): TemplateFolderNode[] {
  return folders.map((f) =>
    f.id === parentId
      ? { ...f, subfolders: [...(f.subfolders ?? []), child] }
      : { ...f, subfolders: addSubfolder(f.subfolders ?? [], parentId, child) },
  );
}

/** Removes the folder with `id` and everything below it. */
export function removeFolder(folders: TemplateFolderNode[], id: string): TemplateFolderNode[] {
  return folders.filter((f) => f.id !== id).map((f) => ({ ...f, subfolders: removeFolder(f.subfolders ?? [], id) }));
}

/** The folder path a tree row stands for: the base and the name, or the name alone. */

/** What the extension field adds: lower case, trimmed, one leading dot removed. */
export function normaliseExtension(text: string): string {
  const ext = text.toLowerCase().trim();
  return ext.startsWith('.') ? ext.slice(1) : ext;
}

export function addExtension(list: string[], text: string): string[] {
  const ext = normaliseExtension(text);
  return !ext || list.includes(ext) ? list : [...list, ext];
}

export function addPreset(list: string[], preset: string[]): string[] {
  const added = preset.map((e) => e.toLowerCase()).filter((e, i, all) => !list.includes(e) && all.indexOf(e) === i);
  return [...list, ...added];
}

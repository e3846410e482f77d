// Giving folders the page-drawn icons through apply_folder_theme.
import { invoke } from '../bridge';
import type { TemplateFolderNode } from '../types/templates';
import { fetchIconPng, fitImagePng, renderEmojiPng, renderFolderPng } from './renderers';

/** The icon a template folder describes. */
export interface FolderTheme {
  color: string;
  emoji: string;
  style: string;
  customImageBytes?: number[];
  fluentIconUrl?: string;
}

/** Picks the picture a template folder asks for and applies it to `path`. */
export async function applyTemplateFolderTheme(
  path: string,
  color: string,
  emoji: string,
  style = 'emoji',
  customImageBytes?: number[],
  fluentIconUrl?: string,
): Promise<void> {
  let png: number[];
  if (customImageBytes && customImageBytes.length > 0) png = await fitImagePng(customImageBytes);
  else if (fluentIconUrl) png = await fetchIconPng(fluentIconUrl);
  else if (style === 'icon-only') png = await renderEmojiPng(emoji);
  else png = await renderFolderPng(color, style === 'color' ? '' : emoji);
  await invoke('apply_folder_theme', { path, emoji, color, pngBytes: png });
}

/** The theme of every template folder by its lower-cased path inside the template. */
export function folderThemesByPath(folders: TemplateFolderNode[], parent = ''): Map<string, FolderTheme> {
  const themes = new Map<string, FolderTheme>();
  const walk = (nodes: TemplateFolderNode[], prefix: string) => {
    for (const folder of nodes) {
      const path = prefix ? `${prefix}/${folder.name}` : folder.name;
      themes.set(path.toLowerCase(), {
        color: folder.color,
        emoji: folder.emoji,
        style: typeof folder.style === 'string' && folder.style ? folder.style : 'icon-only',
        customImageBytes: folder.customImageBytes as number[] | undefined,
        fluentIconUrl: folder.fluentIconUrl as string | undefined,
      });
      walk(folder.subfolders ?? [], path);
    }
  };
  walk(folders, parent);
  return themes;
}

/** The created folder's path inside the template (lower case), or null when it is not below `base`. */
export function templateKeyOf(base: string, created: string): string | null {
  const root = base.toLowerCase().replace(/\/$/, '');
  const path = created.toLowerCase();
  if (!path.startsWith(`${root}/`)) return null;
  const key = path.slice(root.length + 1);
  return key || null;
}

type ApplyTheme = typeof applyTemplateFolderTheme;

/**
 * Themes every folder an apply created with the icon its template folder
 * describes; all at once, each failure swallowed (the natively drawn icon
 * then stays).
 */
export async function themeCreatedFolders(
  base: string,
  created: string[],
  folders: TemplateFolderNode[],
  apply: ApplyTheme = applyTemplateFolderTheme,
): Promise<void> {
  const themes = folderThemesByPath(folders);
  await Promise.all(
    created.map(async (path) => {
      const key = templateKeyOf(base, path);
      const theme = key === null ? undefined : themes.get(key);
      if (!theme) return;
      try {
        await apply(path, theme.color, theme.emoji, theme.style, theme.customImageBytes, theme.fluentIconUrl);
      } catch {
        // The folder keeps the icon the native side drew.
      }
    }),
  );
}

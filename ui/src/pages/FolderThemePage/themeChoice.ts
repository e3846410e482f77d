// What the Folder Theme page sends for each style: the picture and the emoji.
import { fetchIconPng, fitImagePng, renderEmojiPng, renderFolderPng } from '../../icons/renderers';
import { lastPiece } from '../../lib/posixPath';
import { THEME_COLORS, type FluentIcon, type IconSource } from '../../icons/vocabularies';

export type ThemeStyle = 'color' | 'icon' | 'emoji-only';

export interface ThemeChoice {
  style: ThemeStyle;
  source: IconSource;
  color: string;
  emoji: string;
  image: { bytes: number[] } | null;
  fluentIcon: FluentIcon | null;
}

/** The picture to render and the emoji to send with it. */
export function themePicture(choice: ThemeChoice): { render: () => Promise<number[]>; emoji: string } {
  const { style, source, color, emoji, image, fluentIcon } = choice;
  if (style === 'color') return { render: () => renderFolderPng(color, ''), emoji: '' };
  if (style === 'icon') return { render: () => renderFolderPng(color, emoji), emoji };
  if (source === 'custom' && image) return { render: () => fitImagePng(image.bytes, 'image/png'), emoji: '' };
  if (source === '3d' && fluentIcon) return { render: () => fetchIconPng(fluentIcon.url), emoji: '' };
  return { render: () => renderEmojiPng(emoji), emoji };
}

export function canApply(folder: string, applying: boolean, choice: ThemeChoice): boolean {
  if (!folder || applying) return false;
  if (choice.style !== 'emoji-only') return true;
  if (choice.source === 'custom') return choice.image !== null;
  if (choice.source === '3d') return choice.fluentIcon !== null;
  return true;
}

export function colorLabel(color: string): string | undefined {
  return THEME_COLORS.find((c) => c.color.toLowerCase() === color.toLowerCase())?.label;
}

/** The last part of a folder path, or the whole path when it ends in "/". */
export function folderDisplayName(path: string): string {
  return lastPiece(path) || path;
}

// Finds the artwork file of each 3D icon name. The artwork package names
// its WebP files by code point ("1f4c1.webp"); the icon names are Unicode's
// emoji names, so the emoji-data package links the two.

/** Icon names whose Unicode name differs from the one the sets use. */
export const ARTWORK_NAME_FOR: Record<string, string> = {
  'Spiral notebook': 'spiral notepad',
  'Sports car': 'racing car',
};

/** Unicode emoji name (lower case) → emoji, from `data-by-emoji.json`. */
export function emojiByName(dataByEmoji: Record<string, { name: string }>): Map<string, string> {
  const index = new Map<string, string>();
  for (const [emoji, info] of Object.entries(dataByEmoji)) {
    const key = info.name.toLowerCase();
    if (!index.has(key)) index.set(key, emoji);
  }
  return index;
}

/** "☃️" → ["2603-fe0f", "2603"]: the file stems the artwork may use. */
export function codePointStems(emoji: string): string[] {
  const points = [...emoji].map((c) => c.codePointAt(0)!.toString(16).padStart(4, '0'));
  const withoutSelector = points.filter((p) => p !== 'fe0f');
  return [...new Set([points.join('-'), withoutSelector.join('-')])];
}

/** The artwork file (e.g. "1f4c1.webp") for an icon name, or null when there is none. */
export function artworkFileFor(
  iconName: string,
  emojis: Map<string, string>,
  files: ReadonlySet<string>,
): string | null {
  const emoji = emojis.get((ARTWORK_NAME_FOR[iconName] ?? iconName).toLowerCase());
  if (!emoji) return null;
  for (const stem of codePointStems(emoji)) {
    if (files.has(`${stem}.webp`)) return `${stem}.webp`;
  }
  return null;
}

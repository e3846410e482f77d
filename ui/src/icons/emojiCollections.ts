import { DEFAULT_EMOJI_COLLECTION, EMOJI_COLLECTIONS } from './vocabularies';

/** The first collection, in tab order, that holds the emoji; "Classic" when none does. */
export function findEmojiCollection(emoji: string): string {
  return EMOJI_COLLECTIONS.find((c) => c.emojis.includes(emoji))?.name ?? DEFAULT_EMOJI_COLLECTION;
}

// Names as they are, not as they look. A name can hold characters that are
// never drawn (zero-width ones, a newline), that reorder the text around them
// (a right-to-left override makes "invoice‮gpj.exe" read "invoiceexe.jpg"),
// blanks that HTML folds into one, or blanks that pass for a plain space.
// Such characters are shown as marks, so two names that differ are seen to
// differ and the file acted on is the one the user read.

/** A piece of a name: plain text, or one hidden character (or blank) shown as a mark. */
export type NamePiece = { text: string; mark: false } | { text: string; mark: true; codePoint: number };

// Invisible or reordering: controls, format characters (bidi controls,
// zero-width ones, tags), what Unicode says to ignore by default (the Hangul
// fillers among them), and the line and paragraph separators. Blanks other
// than the plain space (no-break, ideographic, the typographic widths…) and
// the braille blank look like a plain space: they are marked wherever they
// are. Plain spaces are marked only where HTML would fold or drop them.
const HIDDEN = /^(?! )[\p{Cc}\p{Cf}\p{DI}\p{Zl}\p{Zp}\p{Zs}\u2800]$/u;
const SUSPECT = /(?! )[\p{Cc}\p{Cf}\p{DI}\p{Zl}\p{Zp}\p{Zs}\u2800]|^ | $| {2}/u;
const SPACE = 0x20;

// Joiners and selectors that are part of what is drawn: emoji sequences
// (👨‍👩‍👧, ❤️, flags) and the joining of scripts that use them (Persian, Indic).
const ZWNJ_ZWJ = /^[\u200c\u200d]$/u;
const SELECTOR = /^[\ufe00-\ufe0f\u{e0100}-\u{e01ef}]$/u;
const TAG = /^[\u{e0020}-\u{e007f}]$/u;
const DRAWN = /^[^\p{ASCII}\p{Z}\p{C}\u2800]$/u;
const KEYCAP_BASE = /^[#*0-9]$/u;

function drawnInPlace(cp: string, before: string | undefined, after: string | undefined): boolean {
  const drawnBefore = before !== undefined && DRAWN.test(before);
  if (ZWNJ_ZWJ.test(cp)) return drawnBefore && after !== undefined && DRAWN.test(after);
  if (SELECTOR.test(cp)) return drawnBefore || (before !== undefined && KEYCAP_BASE.test(before));
  if (TAG.test(cp)) return drawnBefore || (before !== undefined && TAG.test(before));
  return false;
}

/** How a hidden character or a plain space is written: "⟨U+202E⟩", "␣". */
export function markText(codePoint: number): string {
  if (codePoint === SPACE) return '␣';
  return `⟨U+${codePoint.toString(16).toUpperCase().padStart(4, '0')}⟩`;
}

/** The name in pieces; a name without anything hidden is one plain piece. */
export function namePieces(name: string): NamePiece[] {
  if (!SUSPECT.test(name)) return [{ text: name, mark: false }];
  const cps = Array.from(name);
  const pieces: NamePiece[] = [];
  let plain = '';
  cps.forEach((cp, i) => {
    const before = cps[i - 1];
    const after = cps[i + 1];
    // A plain space is marked where HTML would fold or drop it: in a run, or at either end.
    const marked =
      cp === ' '
        ? i === 0 || i === cps.length - 1 || before === ' ' || after === ' '
        : HIDDEN.test(cp) && !drawnInPlace(cp, before, after);
    if (!marked) {
      plain += cp;
      return;
    }
    if (plain) pieces.push({ text: plain, mark: false });
    plain = '';
    const codePoint = cp.codePointAt(0)!;
    pieces.push({ text: markText(codePoint), mark: true, codePoint });
  });
  if (plain) pieces.push({ text: plain, mark: false });
  return pieces;
}

// Letters written right to left; the bidi controls themselves are marked above.
const RIGHT_TO_LEFT =
  /[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}\p{Script=Hanifi_Rohingya}\p{Script=Yezidi}]/u;

/**
 * The name as plain text, for messages, tooltips and labels: hidden
 * characters as marks, and a right-to-left name isolated so it cannot
 * reorder the text around it.
 */
export function visibleName(name: string): string {
  const text = namePieces(name)
    .map((p) => p.text)
    .join('');
  return RIGHT_TO_LEFT.test(text) ? `\u2068${text}\u2069` : text;
}

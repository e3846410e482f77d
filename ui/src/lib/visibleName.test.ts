import { describe, expect, it } from 'vitest';
import { namePieces, visibleName } from './visibleName';

describe('visible names', () => {
  it.each([
    // Nothing hidden: the name as it is.
    ['report 2024.pdf', 'report 2024.pdf'],
    ['café 日本.jpg', 'café 日本.jpg'],
    ['x\\y.txt', 'x\\y.txt'],
    // A right-to-left override no longer turns the name round.
    ['invoice\u202egpj.exe', 'invoice⟨U+202E⟩gpj.exe'],
    ['a\u2066b\u2069c\u200fd', 'a⟨U+2066⟩b⟨U+2069⟩c⟨U+200F⟩d'],
    // Zero-width characters, a newline, a tab, a byte-order mark, a soft hyphen.
    ['a\u200bb.txt', 'a⟨U+200B⟩b.txt'],
    ['two\nlines', 'two⟨U+000A⟩lines'],
    ['tab\there', 'tab⟨U+0009⟩here'],
    ['\ufeffbom', '⟨U+FEFF⟩bom'],
    ['soft\u00adhyphen', 'soft⟨U+00AD⟩hyphen'],
    // Blanks HTML would fold or drop: in a run, or at either end.
    ['a  b', 'a␣␣b'],
    ['a b', 'a b'],
    [' lead', '␣lead'],
    ['trail.txt ', 'trail.txt␣'],
    // Any other blank passes for a plain space wherever it is: marked by its code.
    ['a\u00a0b.txt', 'a⟨U+00A0⟩b.txt'],
    ['a\u00a0 b', 'a⟨U+00A0⟩ b'],
    ['\u3000lead', '⟨U+3000⟩lead'],
    // Look-alike blanks of other classes: the braille blank, the Hangul fillers, the Mongolian vowel separator.
    ['a\u2800b', 'a⟨U+2800⟩b'],
    ['a\u3164b', 'a⟨U+3164⟩b'],
    ['a\uffa0b', 'a⟨U+FFA0⟩b'],
    ['a\u115f\u1160b', 'a⟨U+115F⟩⟨U+1160⟩b'],
    ['a\u180eb', 'a⟨U+180E⟩b'],
    ['\u{1f468}\u200d\u2800', '\u{1f468}⟨U+200D⟩⟨U+2800⟩'],
    // A joiner or selector between letters of ASCII names is hidden; in an emoji it is drawn.
    ['ab\u200dc', 'ab⟨U+200D⟩c'],
    ['\u{1f468}\u200d\u{1f469}\u200d\u{1f467}.png', '\u{1f468}\u200d\u{1f469}\u200d\u{1f467}.png'],
    ['\u2764\ufe0f\u200d\u{1f525}', '\u2764\ufe0f\u200d\u{1f525}'],
    ['1\ufe0f\u20e3 one', '1\ufe0f\u20e3 one'],
    ['A\ufe0f', 'A⟨U+FE0F⟩'],
    // Persian keeps its non-joiner; only the name is isolated as right to left.
    ['\u0645\u06cc\u200c\u062e\u0648\u0627\u0645', '\u2068\u0645\u06cc\u200c\u062e\u0648\u0627\u0645\u2069'],
    // A flag made of tag characters.
    [
      '\u{1f3f4}\u{e0067}\u{e0062}\u{e0065}\u{e006e}\u{e0067}\u{e007f}',
      '\u{1f3f4}\u{e0067}\u{e0062}\u{e0065}\u{e006e}\u{e0067}\u{e007f}',
    ],
    ['x\u{e0041}', 'x⟨U+E0041⟩'],
  ])('%j shows as %j', (name, shown) => {
    expect(visibleName(name)).toBe(shown);
  });

  // Every space separator but the plain space.
  const UNICODE_SPACES = [0xa0, 0x1680, ...Array.from({ length: 11 }, (_, i) => 0x2000 + i), 0x202f, 0x205f, 0x3000];

  const hex = (cp: number) => cp.toString(16).toUpperCase().padStart(4, '0');
  it.each(UNICODE_SPACES.map((cp) => [hex(cp), cp]))('marks U+%s between words by its code', (code, cp) => {
    expect(visibleName(`a${String.fromCodePoint(cp)}b.txt`)).toBe(`a⟨U+${code}⟩b.txt`);
  });

  it('tells names apart that only hidden characters tell apart', () => {
    const names = [
      'a.txt',
      'a\u200b.txt',
      'a\u200c.txt',
      'a.txt\n',
      'a  .txt',
      'a .txt',
      'a b.txt',
      'a  b.txt',
      'a\u00a0 b.txt',
      ...UNICODE_SPACES.map((cp) => `a${String.fromCodePoint(cp)}b.txt`),
    ];
    expect(new Set(names.map(visibleName)).size).toBe(names.length);
  });

  it('keeps the marks apart from the text around them', () => {
    expect(namePieces('in\u202eside')).toEqual([
      { text: 'in', mark: false },
      { text: '⟨U+202E⟩', mark: true, codePoint: 0x202e },
      { text: 'side', mark: false },
    ]);
  });
});

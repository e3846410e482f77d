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
    ['a\u00a0 b', 'a␣␣b'],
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

  it('tells names apart that only hidden characters tell apart', () => {
    const names = ['a.txt', 'a\u200b.txt', 'a\u200c.txt', 'a.txt\n', 'a  .txt', 'a .txt'];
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

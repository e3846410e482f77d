import { describe, expect, it } from 'vitest';
import { nextBox, type ArrowKey, type BoxRect } from './boxNavigation';

const box = (left: number, top: number, width: number, height: number): BoxRect => ({
  left,
  top,
  right: left + width,
  bottom: top + height,
});

// A treemap's kind of layout, boxes sharing edges:
// +-------+---+---+
// |       | B | C |
// |   A   +---+---+
// |       |   D   |
// +---+---+-------+
// | E | F |   G   |
// +---+---+-------+
const LAYOUT = [
  box(0, 0, 100, 100), // 0 A
  box(100, 0, 50, 50), // 1 B
  box(150, 0, 50, 50), // 2 C
  box(100, 50, 100, 50), // 3 D
  box(0, 100, 50, 40), // 4 E
  box(50, 100, 50, 40), // 5 F
  box(100, 100, 100, 40), // 6 G
];

describe('nextBox', () => {
  it.each<[string, number, ArrowKey, number]>([
    ['right from A: B and D face it alike, the first wins', 0, 'ArrowRight', 1],
    ['right from B', 1, 'ArrowRight', 2],
    ['down from B', 1, 'ArrowDown', 3],
    ['down from C', 2, 'ArrowDown', 3],
    ['up from D: B and C face it alike, the first wins', 3, 'ArrowUp', 1],
    ['left from D', 3, 'ArrowLeft', 0],
    ['down from A', 0, 'ArrowDown', 4],
    ['right from E', 4, 'ArrowRight', 5],
    ['up from G', 6, 'ArrowUp', 3],
    ['left from G: F before E, which is farther', 6, 'ArrowLeft', 5],
    ['up from F', 5, 'ArrowUp', 0],
  ])('%s', (_, from, key, to) => {
    expect(nextBox(LAYOUT, from, key)).toBe(to);
  });

  it.each<[number, ArrowKey]>([
    [0, 'ArrowLeft'],
    [0, 'ArrowUp'],
    [2, 'ArrowRight'],
    [6, 'ArrowDown'],
  ])('stays on box %i at the edge when pressing %s', (from, key) => {
    expect(nextBox(LAYOUT, from, key)).toBe(from);
  });

  it('prefers a box facing the current one over a nearer one beside it', () => {
    // X at the left; Y just to the right but lower (not facing); Z farther right, facing.
    const rects = [box(0, 0, 10, 10), box(12, 20, 10, 10), box(40, 0, 10, 10)];
    expect(nextBox(rects, 0, 'ArrowRight')).toBe(2);
  });

  it('takes boxes a pixel apart or a pixel over as neighbours', () => {
    const rects = [box(0, 0, 10, 10), box(10.6, 0, 10, 10), box(9.4, 20, 10, 10)];
    expect(nextBox(rects, 0, 'ArrowRight')).toBe(1);
    expect(nextBox(rects, 1, 'ArrowLeft')).toBe(0);
  });
});

/** A box's place on the screen. */
export interface BoxRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type ArrowKey = 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown';

// Neighbouring boxes share an edge; layout rounding may leave them a hair apart or over.
const EDGE_SLACK = 1;

/** How far `b` lies beyond `a` in the direction of `key`, or null when it does not lie that way. */
function ahead(a: BoxRect, b: BoxRect, key: ArrowKey): number | null {
  const gap =
    key === 'ArrowRight'
      ? b.left - a.right
      : key === 'ArrowLeft'
        ? a.left - b.right
        : key === 'ArrowDown'
          ? b.top - a.bottom
          : a.top - b.bottom;
  return gap >= -EDGE_SLACK ? Math.max(gap, 0) : null;
}

/** How far apart the two boxes are across the direction of `key` (0 when they face each other). */
function aside(a: BoxRect, b: BoxRect, key: ArrowKey): number {
  const across = key === 'ArrowLeft' || key === 'ArrowRight';
  const [aStart, aEnd, bStart, bEnd] = across ? [a.top, a.bottom, b.top, b.bottom] : [a.left, a.right, b.left, b.right];
  return Math.max(0, bStart - aEnd, aStart - bEnd);
}

function centreOffset(a: BoxRect, b: BoxRect, key: ArrowKey): number {
  const across = key === 'ArrowLeft' || key === 'ArrowRight';
  return across
    ? Math.abs((a.top + a.bottom) / 2 - (b.top + b.bottom) / 2)
    : Math.abs((a.left + a.right) / 2 - (b.left + b.right) / 2);
}

function before(a: readonly number[], b: readonly number[]): boolean {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return a[i] < b[i];
  return false;
}

/**
 * The box an arrow key moves to from box `from`: the nearest one lying that
 * way, boxes that face the current one first, then the one whose middle is
 * closest to its middle. Answers `from` when no box lies that way.
 */
export function nextBox(rects: readonly BoxRect[], from: number, key: ArrowKey): number {
  const current = rects[from];
  let best = from;
  let bestScore: [number, number, number] | null = null;
  rects.forEach((rect, i) => {
    if (i === from) return;
    const distance = ahead(current, rect, key);
    if (distance === null) return;
    const score: [number, number, number] = [aside(current, rect, key), distance, centreOffset(current, rect, key)];
    if (bestScore === null || before(score, bestScore)) {
      best = i;
      bestScore = score;
    }
  });
  return best;
}

import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import TreemapCell, { BoxFocusContext } from './TreemapCell';

describe('treemap boxes', () => {
  it('take the focus only where the pointer can rest, named like the line over the chart', () => {
    const focused = vi.fn();
    render(
      <BoxFocusContext.Provider value={focused}>
        <svg>
          {/* A folder whose own folders cover it, one of them, one without any, and one too small to draw. */}
          <TreemapCell
            depth={1}
            x={0}
            y={0}
            width={100}
            height={100}
            name="2020"
            path="/p/2020"
            size={8}
            children={[{}]}
          />
          <TreemapCell depth={2} x={0} y={0} width={60} height={100} name="Trip" path="/p/2020/Trip" size={5} />
          <TreemapCell depth={1} x={100} y={0} width={50} height={100} name="Music" path="/p/Music" size={2048} />
          <TreemapCell depth={1} x={150} y={0} width={4} height={100} name="tiny" path="/p/tiny" size={1} />
        </svg>
      </BoxFocusContext.Provider>,
    );
    const boxes = screen.getAllByRole('img');
    expect(boxes.map((b) => b.getAttribute('aria-label'))).toEqual([
      'Trip, 5 B, /p/2020/Trip',
      'Music, 2 KB, /p/Music',
    ]);
    expect(boxes.every((b) => b.getAttribute('tabindex') === '-1')).toBe(true);
    boxes[1].focus();
    expect(focused).toHaveBeenCalledWith({ name: 'Music', path: '/p/Music', size: 2048 });
  });
});

import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import type { PieLabelRenderProps } from 'recharts';
import { PiePercentLabel } from './StorageChart';

describe('PiePercentLabel', () => {
  const base = { cx: 140, cy: 115, innerRadius: 0, outerRadius: 95, midAngle: 0 };
  it.each([
    [0.03, null],
    [0.04, '4%'],
    [1, '100%'],
  ])('share %d shows %j', (percent, text) => {
    const { container } = render(
      <svg>
        <PiePercentLabel {...({ ...base, percent } as unknown as PieLabelRenderProps)} />
      </svg>,
    );
    const label = container.querySelector('text');
    expect(label?.textContent ?? null).toBe(text);
    if (label) {
      // Half-way along the radius, on the slice's middle angle (0° points right).
      expect([label.getAttribute('x'), label.getAttribute('y')]).toEqual(['187.5', '115']);
      expect(label.getAttribute('fill')).toBe('#ffffff');
    }
  });
});

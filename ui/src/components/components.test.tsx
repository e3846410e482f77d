import { describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderThemed } from '../test/withTheme';
import BusyDialog from './BusyDialog';
import NameText from './NameText';
import EmptyState from './EmptyState';
import FilterBar from './FilterBar';

describe('FilterBar', () => {
  it.each([
    ['abc', '3 of 1,200'],
    // Only spaces still count as a filter.
    ['   ', '3 of 1,200'],
    ['', '1,200 items'],
  ])('with the value %j shows %s', (value, count) => {
    renderThemed(<FilterBar value={value} onChange={() => {}} resultCount={3} totalCount={1200} />);
    expect(screen.getByText(count)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Clear filter' }) !== null).toBe(value !== '');
  });

  it('reports each edit and clears with the button', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    renderThemed(<FilterBar value="ab" onChange={onChange} />);
    expect(screen.getByPlaceholderText('Filter by name or path…')).toBeTruthy();
    await user.type(screen.getByRole('textbox'), 'c');
    expect(onChange).toHaveBeenLastCalledWith('abc');
    await user.click(screen.getByRole('button', { name: 'Clear filter' }));
    expect(onChange).toHaveBeenLastCalledWith('');
  });

  it('shows no count unless both counts are given', () => {
    renderThemed(<FilterBar value="" onChange={() => {}} totalCount={5} right={<span>extra</span>} />);
    expect(screen.queryByText('5 items')).toBeNull();
    expect(screen.getByText('extra')).toBeTruthy();
  });
});

describe('NameText', () => {
  it('boxes each hidden character as a mark of its own and leaves plain names alone', () => {
    const { container } = renderThemed(
      <p>
        <NameText text={'a\u202eb  c\u00a0d'} />|<NameText text="plain.txt" />
      </p>,
    );
    expect(container.textContent).toBe('a⟨U+202E⟩b␣␣c⟨U+00A0⟩d|plain.txt');
    const marks = [...container.querySelectorAll('.lh-mark')];
    expect(marks.map((m) => [m.textContent, m.getAttribute('title')])).toEqual([
      ['⟨U+202E⟩', 'Character U+202E'],
      ['␣', 'Character U+0020'],
      ['␣', 'Character U+0020'],
      ['⟨U+00A0⟩', 'Character U+00A0'],
    ]);
  });
});

describe('BusyDialog', () => {
  it.each([
    [5, 8, '63%', 'determinate'],
    [0, 0, '0%', 'indeterminate'],
    [1500, 3000, '50%', 'determinate'],
  ])('%s of %s shows %s with a %s bar', (current, total, percent, kind) => {
    renderThemed(<BusyDialog open title="Organizing" current={current} total={total} />);
    expect(screen.getByText(percent)).toBeTruthy();
    const bar = screen.getByRole('progressbar');
    expect(bar.hasAttribute('aria-valuenow')).toBe(kind === 'determinate');
  });

  it('shows the counts with separators and the message', () => {
    renderThemed(<BusyDialog open title="Reading dates" current={1500} total={3000} message="/a/b.jpg" />);
    expect(screen.getByText('1,500 / 3,000')).toBeTruthy();
    expect(screen.getByText('/a/b.jpg')).toBeTruthy();
  });

  it('lets a long message wrap instead of cutting its end', () => {
    const message = 'Working on it — large batches can take a few minutes. The dialog will close when done.';
    renderThemed(<BusyDialog open title="Copying images…" current={0} total={9} message={message} />);
    const style = getComputedStyle(screen.getByText(message));
    expect(style.whiteSpace).not.toBe('nowrap');
    expect(style.textOverflow).not.toBe('ellipsis');
  });

  it('cannot be dismissed by Escape and offers Cancel only with a handler', async () => {
    const user = userEvent.setup();
    const onCancel = vi.fn();
    const { rerender } = renderThemed(
      <BusyDialog open title="Moving" current={1} total={2} onCancel={onCancel} cancelDisabled />,
    );
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog')).toBeTruthy();
    const cancel = screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement;
    expect(cancel.disabled).toBe(true);

    rerender(<BusyDialog open title="Moving" current={1} total={2} onCancel={onCancel} />);
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onCancel).toHaveBeenCalledOnce();

    rerender(<BusyDialog open title="Moving" current={1} total={2} />);
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
  });
});

describe('EmptyState', () => {
  it('shows the action button only with both a label and a handler', async () => {
    const user = userEvent.setup();
    const { unmount } = renderThemed(<EmptyState title="Nothing here" actionLabel="Scan" />);
    expect(screen.queryByRole('button')).toBeNull();
    unmount();

    const onAction = vi.fn();
    renderThemed(<EmptyState title="Nothing here" description="Run a scan" actionLabel="Scan" onAction={onAction} />);
    await user.click(screen.getByRole('button', { name: 'Scan' }));
    expect(onAction).toHaveBeenCalledOnce();
    expect(screen.getByText('Run a scan')).toBeTruthy();
  });

  it('prefers the emoji to the icon', () => {
    renderThemed(<EmptyState title="Empty" emoji="🎉" icon={<span>icon</span>} />);
    expect(screen.getByText('🎉')).toBeTruthy();
    expect(screen.queryByText('icon')).toBeNull();
  });
});

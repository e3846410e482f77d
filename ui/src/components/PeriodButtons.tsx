import Button from '@mui/material/Button';
import ButtonGroup from '@mui/material/ButtonGroup';

export interface Period {
  label: string;
  days: number;
}

export interface PeriodButtonsProps {
  periods: readonly Period[];
  days: number;
  onChange: (days: number) => void;
  'aria-label': string;
}

/** A row of connected buttons, the current period filled. */
export default function PeriodButtons({ periods, days, onChange, 'aria-label': label }: PeriodButtonsProps) {
  return (
    <ButtonGroup size="small" aria-label={label} disableElevation>
      {periods.map((p) => (
        <Button
          key={p.days}
          variant={p.days === days ? 'contained' : 'outlined'}
          aria-pressed={p.days === days}
          onClick={() => onChange(p.days)}
        >
          {p.label}
        </Button>
      ))}
    </ButtonGroup>
  );
}

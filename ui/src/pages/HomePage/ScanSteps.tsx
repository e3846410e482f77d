import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import { SCAN_STEPS } from './homeRules';

/** The three steps of the journey, the current one highlighted. */
export default function ScanSteps({ step }: { step: number }) {
  return (
    <Box
      component="ol"
      aria-label="Steps"
      sx={{
        listStyle: 'none',
        m: 0,
        p: 0,
        display: 'grid',
        gridTemplateColumns: { xs: '1fr', md: 'repeat(3, 1fr)' },
        gap: '12px',
      }}
    >
      {SCAN_STEPS.map((s, i) => {
        const active = s.active(step);
        const done = s.done(step);
        return (
          <Box
            component="li"
            key={s.title}
            data-state={active ? 'active' : done ? 'done' : 'pending'}
            aria-current={active ? 'step' : undefined}
            sx={(t) => ({
              display: 'flex',
              gap: '12px',
              alignItems: 'flex-start',
              p: '14px 16px',
              borderRadius: '14px',
              border: '1px solid',
              borderColor: active ? 'primary.main' : 'divider',
              bgcolor: active ? alpha(t.palette.primary.main, t.palette.mode === 'dark' ? 0.12 : 0.05) : 'transparent',
              // A step still to come is muted by its grey words, not by fading them below legibility.
              color: active || done ? 'text.primary' : 'text.secondary',
              transition: 'border-color 0.18s, background-color 0.18s, color 0.18s',
            })}
          >
            <Box
              sx={(t) => ({
                width: 22,
                height: 22,
                flexShrink: 0,
                borderRadius: '50%',
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                fontSize: 12,
                fontWeight: 700,
                color:
                  done || active
                    ? t.palette.getContrastText(done ? t.palette.success.text : t.palette.primary.main)
                    : 'text.secondary',
                // The tick sits on the green's text shade, dark enough for a white tick.
                bgcolor: done ? 'success.text' : active ? 'primary.main' : 'action.selected',
              })}
            >
              {done ? '✓' : i + 1}
            </Box>
            <Box sx={{ minWidth: 0 }}>
              <Typography sx={{ fontSize: 13.5, fontWeight: 600, color: 'inherit' }}>{s.title}</Typography>
              <Typography sx={{ fontSize: 12, color: 'text.secondary', lineHeight: 1.45, mt: '2px' }}>
                {s.description}
              </Typography>
            </Box>
          </Box>
        );
      })}
    </Box>
  );
}

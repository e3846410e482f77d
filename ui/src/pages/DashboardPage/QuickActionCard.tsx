import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import { alpha, useTheme } from '@mui/material/styles';
import ChevronRightIcon from '@mui/icons-material/ChevronRight';

export type Accent = 'error' | 'warning' | 'info';

export interface QuickActionCardProps {
  title: string;
  description: string;
  badge: string | null;
  cta: string;
  accent: Accent;
  icon: ReactNode;
  onClick: () => void;
}

export default function QuickActionCard({
  title,
  description,
  badge,
  cta,
  accent,
  icon,
  onClick,
}: QuickActionCardProps) {
  const theme = useTheme();
  const color = theme.palette[accent].main;
  return (
    <ButtonBase
      onClick={onClick}
      focusRipple
      sx={{
        flex: '1 1 200px',
        minWidth: 0,
        p: '18px',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'stretch',
        justifyContent: 'flex-start',
        textAlign: 'left',
        borderRadius: '16px',
        border: `1px solid ${alpha(color, 0.25)}`,
        bgcolor: 'background.paper',
        transition: 'transform 0.18s, box-shadow 0.18s, border-color 0.18s',
        '&:hover': {
          transform: 'translateY(-2px)',
          boxShadow: `0 6px 18px ${alpha(color, theme.palette.mode === 'dark' ? 0.22 : 0.14)}`,
          borderColor: alpha(color, 0.45),
        },
      }}
    >
      <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', mb: '14px' }}>
        <Box
          sx={{
            width: 40,
            height: 40,
            borderRadius: '12px',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            color,
            bgcolor: alpha(color, theme.palette.mode === 'dark' ? 0.18 : 0.1),
            '& svg': { fontSize: 22 },
          }}
        >
          {icon}
        </Box>
        {badge && (
          <Chip
            size="small"
            label={badge}
            sx={{
              color: theme.palette[accent].text,
              bgcolor: alpha(color, 0.12),
              border: `1px solid ${alpha(color, 0.25)}`,
            }}
          />
        )}
      </Box>
      <Typography sx={{ fontSize: 15, fontWeight: 600 }}>{title}</Typography>
      <Typography sx={{ fontSize: 12.5, color: 'text.secondary', mt: '4px', mb: '14px', lineHeight: 1.5, flex: 1 }}>
        {description}
      </Typography>
      <Box
        sx={{
          display: 'flex',
          alignItems: 'center',
          gap: '2px',
          color: theme.palette[accent].text,
          fontSize: 13,
          fontWeight: 600,
        }}
      >
        {cta}
        <ChevronRightIcon sx={{ fontSize: 18 }} />
      </Box>
    </ButtonBase>
  );
}

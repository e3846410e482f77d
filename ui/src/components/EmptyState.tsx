import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';

export interface EmptyStateProps {
  icon?: ReactNode;
  emoji?: string;
  title: string;
  description?: ReactNode;
  actionLabel?: string;
  onAction?: () => void;
}

export default function EmptyState({ icon, emoji, title, description, actionLabel, onAction }: EmptyStateProps) {
  const showAction = Boolean(actionLabel && onAction);
  return (
    <Box
      sx={{
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        textAlign: 'center',
        py: '64px',
        px: '32px',
      }}
    >
      <Box
        sx={(t) => ({
          width: 88,
          height: 88,
          borderRadius: '50%',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          bgcolor: alpha(t.palette.primary.main, t.palette.mode === 'dark' ? 0.14 : 0.08),
          border: `1px solid ${alpha(t.palette.primary.main, 0.22)}`,
          color: 'primary.main',
          fontSize: 40,
          mb: '20px',
          '& svg': { fontSize: 40 },
        })}
      >
        {emoji ?? icon}
      </Box>
      <Typography variant="h6" component="h2" sx={{ fontWeight: 600, color: 'text.primary', mb: '6px' }}>
        {title}
      </Typography>
      {description && (
        <Typography
          sx={{
            fontSize: 13,
            color: 'text.secondary',
            maxWidth: 420,
            lineHeight: 1.55,
            mb: showAction ? '20px' : 0,
          }}
        >
          {description}
        </Typography>
      )}
      {showAction && (
        <Button variant="contained" onClick={onAction} sx={{ mt: '8px' }}>
          {actionLabel}
        </Button>
      )}
    </Box>
  );
}

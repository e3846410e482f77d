import { useEffect, useState } from 'react';
import Box from '@mui/material/Box';
import Step from '@mui/material/Step';
import StepLabel from '@mui/material/StepLabel';
import Stepper from '@mui/material/Stepper';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import AutoFixHigh from '@mui/icons-material/AutoFixHigh';
import { invoke } from '../bridge';
import { chooseFolder } from '../lib/chooseFolder';
import BusyDialog from '../components/BusyDialog';
import PageHeader from '../components/PageHeader';
import { useAppStore } from '../store/useAppStore';
import { DEFAULT_TEMPLATES } from '../templates/defaultTemplates';
import type { FileEntry, TemplateApplyResult } from '../types/native';
import type { FolderTemplate } from '../types/templates';
import QuickMovePanel from './SmartOrganizerPage/QuickMovePanel';
import WizardDoneStep from './SmartOrganizerPage/WizardDoneStep';
import WizardPreviewStep from './SmartOrganizerPage/WizardPreviewStep';
import WizardSourceStep from './SmartOrganizerPage/WizardSourceStep';
import WizardTemplateStep from './SmartOrganizerPage/WizardTemplateStep';
import { rankTemplates } from './SmartOrganizerPage/routingPlan';

export const WIZARD_STEPS = ['Source', 'Template', 'Preview', 'Done'];

export default function SmartOrganizerPage() {
  const templates = useAppStore((s) => s.templates);
  const setTemplates = useAppStore((s) => s.setTemplates);
  const [tab, setTab] = useState<'wizard' | 'quick'>('wizard');
  const [step, setStep] = useState(0);
  const [source, setSource] = useState('');
  const [base, setBase] = useState('');
  const [files, setFiles] = useState<FileEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [selected, setSelected] = useState<FolderTemplate | null>(null);
  const [moveFiles, setMoveFiles] = useState(true);
  const [applying, setApplying] = useState(false);
  const [result, setResult] = useState<TemplateApplyResult | null>(null);

  useEffect(() => {
    if (useAppStore.getState().templates.length === 0) setTemplates(structuredClone([...DEFAULT_TEMPLATES]));
  }, [setTemplates]);

  // A new source becomes the base too, and its top-level files are read.
  useEffect(() => {
    if (!source) {
      setFiles([]);
      return;
    }
    let current = true;
    setBase(source);
    setLoading(true);
    invoke('list_folder_files', { folder: source })
      .then((list) => current && setFiles(list))
      .catch(() => {})
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [source]);

  // The best-matching template is chosen for the user when it matches anything.
  useEffect(() => {
    if (!files.length || !templates.length) return;
    const [best] = rankTemplates(templates, files);
    if (best && best.score > 0) setSelected(best.template);
  }, [files, templates]);

  const pick = (set: (path: string) => void) => {
    void chooseFolder().then((path) => path !== null && set(path));
  };

  const apply = async () => {
    if (!selected || !source || !base) return;
    setApplying(true);
    try {
      const answer = await invoke('apply_template_with_routing', {
        base,
        source,
        folders: selected.folders,
        moveFiles,
        dryRun: false,
      });
      setResult(answer);
      setStep(3);
    } catch {
      // The wizard stays on the preview.
    } finally {
      setApplying(false);
    }
  };

  const restart = () => {
    setStep(0);
    setSource('');
    setBase('');
    setFiles([]);
    setSelected(null);
    setResult(null);
    setApplying(false);
  };

  return (
    <Box sx={{ maxWidth: 860, p: 3 }}>
      <PageHeader
        title="Smart Organizer"
        weight={800}
        icon={<AutoFixHigh sx={{ fontSize: 28, color: 'primary.main' }} />}
        subtitle="Organize files using a template wizard, or map categories directly."
        sx={{ mb: 2 }}
      />
      <Tabs value={tab} onChange={(_, v: 'wizard' | 'quick') => setTab(v)} sx={{ mb: 3 }}>
        <Tab value="wizard" label="Wizard" />
        <Tab value="quick" label="Quick Move" />
      </Tabs>

      <BusyDialog
        open={applying}
        title={moveFiles ? 'Moving files…' : 'Copying files…'}
        current={0}
        total={files.length}
        message="Working on the batch — large folders may take a few minutes."
      />

      {tab === 'quick' ? (
        <QuickMovePanel />
      ) : (
        <Box>
          <Stepper activeStep={step} sx={{ mb: 3 }}>
            {WIZARD_STEPS.map((label) => (
              <Step key={label}>
                <StepLabel>{label}</StepLabel>
              </Step>
            ))}
          </Stepper>
          {step === 0 && (
            <WizardSourceStep
              source={source}
              base={base}
              files={files}
              loading={loading}
              onPickSource={() => pick(setSource)}
              onPickBase={() => pick(setBase)}
              onResetBase={() => setBase(source)}
              onNext={() => setStep(1)}
            />
          )}
          {step === 1 && (
            <WizardTemplateStep
              templates={templates}
              files={files}
              selected={selected}
              onSelect={setSelected}
              onBack={() => setStep(0)}
              onNext={() => setStep(2)}
            />
          )}
          {step === 2 && selected && (
            <WizardPreviewStep
              source={source}
              base={base}
              files={files}
              template={selected}
              moveFiles={moveFiles}
              applying={applying}
              onMoveFilesChange={setMoveFiles}
              onBack={() => setStep(1)}
              onApply={() => void apply()}
            />
          )}
          {step === 3 && result && <WizardDoneStep result={result} onRestart={restart} />}
        </Box>
      )}
    </Box>
  );
}

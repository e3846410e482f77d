import PagePlaceholder from './PagePlaceholder';

export default function LargeTempPage() {
  return <PagePlaceholder title="Large & Temp" />;
}

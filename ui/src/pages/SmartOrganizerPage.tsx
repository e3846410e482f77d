import PagePlaceholder from './PagePlaceholder';

export default function SmartOrganizerPage() {
  return <PagePlaceholder title="Smart Organizer" />;
}

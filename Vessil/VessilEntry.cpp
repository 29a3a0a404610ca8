// The French user interface: a text for every id of the program's English table, under
// the same ids and with the same placeholders. The program loads this library at start-up
// when it sits in the program folder and takes every text from it.
#include "ResourceModule.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace {

constexpr ResourceText kFrench[] = {
    // Start-up and the main window.
    {kStringTable, 100,
     "L'initialisation d'OLE a échoué. Vérifiez que les bibliothèques OLE sont dans la bonne version."},
    {kStringTable, 138, "Mode émulateur"},
    {kStringTable, 139, "Mode éditeur"},
    {kStringTable, 57344, "Tavrin"},

    // Documents.
    {kStringTable, 129, "\nEnregistreur de frappes\nEnregistreur de frappes\nFichiers Enregistreur-Frappes (*.v1k)\n.v1k\nRZ608.Document\nKeyLog Document"},
    {kStringTable, 130, "\nBitmap\nBitmap\nFichiers bitmap (*.bmp)\n.bmp\nRZ608.Document\nBitmap Document"},
    {kStringTable, 45001, "Nouveau sous-journal de frappes"},
    {kStringTable, 45006, "Arial"},
    {kStringTable, 45007, "Data%d"},
    {kStringTable, 45019, ".jpg"},
    {kStringTable, 45020, ".jpeg"},
    {kStringTable, 45023, "Fichiers JPEG(*.jpg, *.jpeg)"},
    {kStringTable, 45024, "*.jpg; *.jpeg"},
    {kStringTable, 61440, "Ouvrir"},
    {kStringTable, 61441, "Enregistrer sous"},
    {kStringTable, 61442, "Enregistrer sous"},
    {kStringTable, 61697, "Impossible d'ouvrir le document."},
    {kStringTable, 61698, "Impossible d'enregistrer le document."},

    // ---- Main window (menus 128, 138, 139; tool-bar tips; bar titles) ----
    // Items without a command id are the menus' popups: see MenuRes in ShellTexts.h.
    {128, 1, "&Fichier"},
    {128, 57600, "&Nouveau\tCtrl+N"},
    {128, 57601, "&Ouvrir...\tCtrl+O"},
    {128, 57602, "&Fermer"},
    {128, 35060, "&Capturer l'écran"},
    {128, 57603, "&Enregistrer\tCtrl+S"},
    {128, 57604, "Enregistrer &sous..."},
    {128, 57607, "&Imprimer...\tCtrl+P"},
    {128, 57609, "&Aperçu avant impression"},
    {128, 57606, "Con&figuration de l'impression..."},
    {128, 57616, "Fichier récent"},
    {128, 50000, "&Changer de modèle de calculatrice et quitter..."},
    {128, 57665, "&Quitter"},
    {128, 2, "&Edition"},
    {128, 57643, "&Annuler\tCtrl+Z"},
    {128, 57644, "&Rétablir\tCtrl+Y"},
    {128, 57635, "Co&uper\tCtrl+X"},
    {128, 57634, "&Copier\tCtrl+C"},
    {128, 57637, "C&oller\tCtrl+V"},
    {128, 57632, "&Effacer\tSuppr"},
    {128, 57642, "&Tout sélectionner\tCtrl+A"},
    {128, 3, "&Affichage"},
    {128, 31, "&Clavier de la calculatrice"},
    {128, 36001, "&Petit"},
    {128, 36002, "&Normal"},
    {128, 36003, "Grand &1"},
    {128, 36004, "Grand &2"},
    {128, 36005, "Grand &3"},
    {128, 32, "É&cran de la calculatrice"},
    {128, 35031, "&Petit"},
    {128, 35032, "&Normal"},
    {128, 35033, "Grand &1"},
    {128, 35034, "Grand &2"},
    {128, 35035, "Grand &3"},
    {128, 33, "&Barre d'outils"},
    {128, 59392, "&Standard"},
    {128, 35064, "&Lecture"},
    {128, 35065, "&Edition"},
    {128, 35079, "&Image"},
    {128, 4, "Key-&Log"},
    {128, 35024, "&Ajouter"},
    {128, 35025, "&Supprimer"},
    {128, 35059, "É&mulateur"},
    {128, 35058, "É&diteur"},
    {128, 35047, "&Lecture automatique"},
    {128, 35048, "Lecture &pas à pas"},
    {128, 35049, "&Arrêt"},
    {128, 35050, "Pa&use"},
    {128, 35052, "&Enregistrement"},
    {128, 35051, "&Insérer une pause"},
    {128, 5, "Fe&nêtre"},
    {128, 57650, "&Mosaïque"},
    {128, 57651, "&Horizontal"},
    {128, 6, "&Outils"},
    {128, 35062, "&Options..."},
    {128, 7, "&Aide"},
    {128, 71, "&Manuel"},
    {128, 35082, "&Calculatrice"},
    {128, 35057, "&Tavrin"},
    {128, 50003, "&Notification automatique des mises à jour"},
    {128, 35073, "&Licence"},
    {128, 57664, "À &propos..."},
    {138, 1, "lcd"},
    {138, 35060, "Capturer l'écran"},
    {138, 50005, "Copier"},
    {138, 2, "Taille"},
    {138, 35031, "Petit"},
    {138, 35032, "Normal"},
    {138, 35033, "Grand 1"},
    {138, 35034, "Grand 2"},
    {138, 35035, "Grand 3"},
    {139, 1, "key"},
    {139, 2, "Taille"},
    {139, 36001, "Petit"},
    {139, 36002, "Normal"},
    {139, 36003, "Grand 1"},
    {139, 36004, "Grand 2"},
    {139, 36005, "Grand 3"},
    {kStringTable, 57600, "Créer un nouveau document\nNouveau"},
    {kStringTable, 57601, "Ouvrir un document existant\nOuvrir"},
    {kStringTable, 57603, "Enregistrer le document actif\nEnregistrer"},
    {kStringTable, 57607, "Imprimer le document actif\nImprimer"},
    {kStringTable, 57609, "Afficher des pages entières\nAperçu avant impression"},
    {kStringTable, 57635, "Couper la sélection et la placer dans le Presse-papiers\nCouper"},
    {kStringTable, 57634, "Copier la sélection et la placer dans le Presse-papiers\nCopier"},
    {kStringTable, 57637, "Insérer le contenu du Presse-papiers\nColler"},
    {kStringTable, 57643, "Annuler la dernière action\nAnnuler"},
    {kStringTable, 57644, "Rétablir l'action annulée\nRétablir"},
    {kStringTable, 35059, "Envoyer le clavier du PC à la calculatrice\nÉmulateur"},
    {kStringTable, 35058, "Envoyer le clavier du PC au Key-Log\nÉditeur"},
    {kStringTable, 45101, "Standard"},
    {kStringTable, 45102, "Lecture"},
    {kStringTable, 45103, "Edition"},
    {kStringTable, 45104, "Image"},
    {kStringTable, 45105, "Clavier"},
    {kStringTable, 45106, "Écran"},
    {kStringTable, 45107, "Non connecté"},

    // Model dialog.
    {kStringTable, 151, "Cliquez sur OK pour lancer un émulateur de la calculatrice sélectionnée."},
    {kStringTable, 152, "Enregistrer et quitter"},
    {153, 0, "Sélectionner le modèle de calculatrice"},
    {153, 1, "OK"},
    {153, 2, "Annuler"},
    {153, 20009, "Sélectionnez un modèle de calculatrice."},
    {153, 20010, "Le modèle sélectionné sera utilisé au prochain démarrage."},

    // Status bar: insert mode and the key-log states.
    {kStringTable, 45004, "INS"},
    {kStringTable, 45005, "SUR"},
    {kStringTable, 45009, " "},
    {kStringTable, 45010, "Lecture..."},
    {kStringTable, 45011, "Lecture pas à pas..."},
    {kStringTable, 45012, "En pause"},
    {kStringTable, 45013, "Enregistrement..."},
    {kStringTable, 45014, ""},

    // Tool tips of the key-log commands.
    {kStringTable, 35047, "Lit le journal de touches automatiquement.\nLecture auto"},
    {kStringTable, 35048, "Lit le journal touche par touche.\nPas à pas"},
    {kStringTable, 35049, "Arrête la lecture ou l'enregistrement.\nArrêt"},
    {kStringTable, 35050, "Met la lecture en pause.\nPause"},
    {kStringTable, 35052, "Enregistre les touches pressées dans le journal.\nEnregistrer"},

    // Message texts.
    {kStringTable, 40001,
     "Au moins un fichier contient des modifications non enregistrées.\nEnregistrer les modifications ?"},
    {kStringTable, 40002, "Le fichier %1 existe déjà.\nVoulez-vous le remplacer ?"},
    {kStringTable, 40003,
     "Une erreur s'est produite pendant la lecture du fichier %1.\nLe fichier est peut-être endommagé."},
    {kStringTable, 40006,
     "Un fichier Key-Log ne peut pas être lu pendant qu'il est modifié. Voulez-vous enregistrer le "
     "fichier, puis le lire ?"},
    {kStringTable, 40007, "Il n'y a plus de données à lire."},
    {kStringTable, 40009,
     "Vous ne pouvez pas supprimer tous les enregistrements Key-Log en une seule fois.\nAvant de "
     "supprimer l'enregistrement sélectionné, ajoutez d'abord un nouvel enregistrement."},
    {kStringTable, 40013,
     "Vous allez supprimer l'enregistrement Key-Log sélectionné. Un enregistrement supprimé ne peut pas "
     "être récupéré.\nVoulez-vous continuer ?"},
    {kStringTable, 40015,
     "L'application est déjà en cours d'exécution.\nUn autre utilisateur l'utilise peut-être déjà."},
    {kStringTable, 40017, "%1\nCe fichier est en lecture seule.\nUtilisez un autre nom de fichier."},
    {kStringTable, 40019,
     "Un problème est survenu pendant l'ajout d'un enregistrement Key-Log.\nVérifiez que la mémoire "
     "disponible suffit pour stocker l'enregistrement, puis réessayez."},
    {kStringTable, 40021, "Vérifiez que vous avez ouvert une session avec des droits d'administrateur."},
    {kStringTable, 40022,
     "Un problème est survenu pendant l'écriture du fichier %1, car l'espace disque disponible est "
     "insuffisant.\nVérifiez la capacité restante du disque et réessayez."},
    {kStringTable, 40023,
     "Cette application ne peut pas démarrer, car la version de la DLL est incorrecte.\nCela peut venir "
     "d'un problème pendant l'installation. Réinstallez l'application."},
    {kStringTable, 40024,
     "Un problème est survenu pendant la lecture du fichier %1.\nLe disque lu est peut-être endommagé ou "
     "absent. Vérifiez le disque et réessayez."},
    {kStringTable, 40025,
     "Un problème est survenu pendant l'écriture du fichier %1.\nLe disque de destination est peut-être "
     "endommagé ou absent. Vérifiez le disque et réessayez."},
    {kStringTable, 40026,
     "Un problème est survenu pendant la lecture du fichier %1.\nLe fichier a peut-être été déplacé ou "
     "supprimé."},
    {kStringTable, 40027, "La mémoire est insuffisante.\nAugmentez la capacité de la mémoire et réessayez."},
    {kStringTable, 40028,
     "L'émulateur effectue un calcul. Voulez-vous le forcer à s'arrêter ?\nDes données seront alors "
     "perdues."},
    {kStringTable, 40029, "L'émulateur a terminé son calcul.\nVoulez-vous quitter l'application ?"},
    {kStringTable, 40030,
     "Un problème est survenu pendant le lancement de l'émulateur.\nEssayez de redémarrer "
     "l'application.\nSi le lancement échoue encore, l'émulateur est peut-être endommagé. Mettez à jour "
     "ou réinstallez l'émulateur."},
    {kStringTable, 40031,
     "Un problème est survenu pendant le lancement de la visionneuse du manuel (%1).\n Téléchargez la "
     "visionneuse sur le site ci-dessous et réinstallez-la.\nhttps://pdfreaders.org/"},
    {kStringTable, 40032,
     "Les caractères suivants ne peuvent pas être utilisés dans le nom d'un enregistrement "
     "Key-Log.\n:\\/?*[]"},
    {kStringTable, 40034,
     "Le chemin et/ou le nom de fichier dépasse la longueur maximale autorisée par votre système "
     "d'exploitation Windows."},
    {kStringTable, 40035,
     "Un problème est survenu pendant l'importation de %1. L'importation d'un fichier créé sur un autre "
     "modèle n'est pas prise en charge."},
    {kStringTable, 40036,
     "Impossible de créer ou d'ouvrir un fichier Key-Log pendant la lecture ou l'enregistrement de "
     "données Key-Log.\nArrêtez la lecture ou l'enregistrement et réessayez."},
    {kStringTable, 40037, "Nom de fichier incorrect"},
    {kStringTable, 40038, "Trop de fichiers sélectionnés"},
    {kStringTable, 40039, "Erreur d'extension de fichier"},
    {kStringTable, 40040, "%1 : extension incorrecte"},
    {kStringTable, 40041,
     "Un problème est survenu pendant l'accès au registre. Vérifiez que l'émulateur est correctement "
     "installé."},
    {kStringTable, 40042, "Nom de dossier incorrect"},
    {kStringTable, 40043,
     "Une erreur système s'est produite.\nQuittez l'émulateur et redémarrez-le. Si le problème persiste, "
     "le fichier de l'émulateur est peut-être endommagé. Réinstallez l'émulateur."},
    {kStringTable, 40044,
     "Une erreur système s'est produite.\n(1) Fermez toutes les autres applications que vous n'utilisez "
     "pas.\n(2) Vérifiez l'espace libre sur le disque dur de votre ordinateur.\n(3) Quittez l'émulateur "
     "et redémarrez-le. Si le problème persiste,\nles fichiers de l'émulateur sont peut-être endommagés. "
     "Réinstallez l'émulateur."},
    {kStringTable, 40046,
     "Ces données ont été créées par un autre modèle ou une autre version. Certains noms de touches "
     "peuvent donc être incorrects. Le Key-Log sera lu, mais certaines opérations risquent de ne pas "
     "s'exécuter correctement."},
    {kStringTable, 40047,
     "L'accès en tant qu'invité n'est pas autorisé. Connectez-vous avec un autre type de compte."},
    {kStringTable, 40048,
     "L'émulateur va être mis à jour.\nL'affichage de la fenêtre Tavrin peut prendre plusieurs minutes."},
    {kStringTable, 40049, "La mise à jour est terminée."},
    {kStringTable, 40050,
     "Ces données ont été créées par un autre modèle ou une autre version. Certains noms de touches "
     "peuvent donc être incorrects. Le Key-Log sera lu, mais certaines opérations risquent de ne pas "
     "s'exécuter correctement."},
    {kStringTable, 40051,
     "Ces données ont été créées par un autre modèle ou une autre version. Certains noms de touches "
     "peuvent donc être incorrects. Le Key-Log sera lu, mais certaines opérations risquent de ne pas "
     "s'exécuter correctement."},
    {kStringTable, 40052, "Pour coller dans Excel, collez à partir de la cellule %1."},
    {kStringTable, 40053,
     "La formule copiée n'a pas pu être convertie dans la syntaxe de la calculatrice. Les données "
     "copiées seront collées sous forme de valeur."},
    {kStringTable, 40054,
     "Une référence de cellule dépasse la plage de la feuille de calcul. Les données copiées seront "
     "collées sous forme de valeur."},
    {kStringTable, 40055,
     "Les données copiées sont trop volumineuses. Elles seront collées sous forme de valeur."},
    {kStringTable, 40056, "Installer l'application complémentaire ?\n%1"},
    {kStringTable, 40057,
     "La mémoire de stockage est pleine, ou un ou plusieurs fichiers en mémoire portent le même nom que "
     "les fichiers copiés.\nSupprimez le ou les fichiers de même nom ou augmentez la capacité de la "
     "mémoire de stockage."},
};

} // namespace

extern "C" __attribute__((visibility("default"))) const ResourceText* GetResourceTexts(size_t* count)
{
    if (count)
        *count = std::size(kFrench);
    return kFrench;
}

static_assert(std::is_same_v<decltype(&GetResourceTexts), GetResourceTextsFunction>);

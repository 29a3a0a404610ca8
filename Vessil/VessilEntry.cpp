// The French user interface: a text for every id of the program's English table, under
// the same ids and with the same placeholders. The program loads this library at start-up
// when it sits in the program folder and takes every text from it.
#include "ResourceModule.h"
#include "TavrinAddresses.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace {

// Texts are looked up by the pair of resource and id, so one id can carry different texts under
// different resources. For example, 57600 is "&Nouveau\tCtrl+N" in menu 128 and "Créer un nouveau
// document\nNouveau" in the string table: a prompt and, after the newline, its short tip. In menu
// texts "&" marks the access letter and "\t" leads to the shortcut. ListItemId(control, n) names
// the n-th item of a list. Each text keeps its entry's placeholders (%1 and %2, or printf's %d) in
// number and kind. The non-breaking spaces before ":", ";" and "?" follow French typography.
constexpr ResourceText kFrench[] = {
    // Start-up and the main window.
    {kStringTable, 100,
     "L'initialisation d'OLE a échoué. Vérifiez que les bibliothèques OLE sont dans la bonne version."},
    {kStringTable, 138, "Mode émulateur"},
    {kStringTable, 139, "Mode éditeur"},
    {kStringTable, 57344, "Tavrin"},
    {kStringTable, 45130,
     "Les fichiers ouverts depuis l'extérieur ne peuvent pas parvenir à cette fenêtre de Tavrin\u00A0: un "
     "second démarrage les transmet par le dossier %1, que Tavrin ne peut pas utiliser à cet effet (il doit "
     "être à vous seul).\nTavrin fonctionne normalement\u00A0; ouvrez les fichiers depuis Tavrin."},
    {kStringTable, 45145,
     "Les fichiers ouverts depuis l'extérieur ne peuvent pas parvenir à cette fenêtre de Tavrin\u00A0: un "
     "second démarrage la trouve par un fichier de verrou dans le dossier %1, que Tavrin ne peut pas y créer "
     "(%2).\nTavrin fonctionne normalement\u00A0; ouvrez les fichiers depuis Tavrin."},
    {kStringTable, 45131,
     "Le Tavrin en cours d'exécution ne peut pas ouvrir le fichier %1 pour le moment.\nOuvrez-le de "
     "nouveau une fois la fenêtre de Tavrin affichée."},
    {kStringTable, 45150, "Impossible d'enregistrer le fichier de paramètres."},
    {kStringTable, 45151,
     "Tavrin ne peut pas restaurer la mémoire de la calculatrice à partir de la sauvegarde du dossier "
     "%1.\n%2\nLa mémoire de la calculatrice reste telle quelle. La sauvegarde reste dans ce dossier sous "
     "le nom %3\u00A0; Tavrin ne l'utilise plus."},
    {kStringTable, 45152,
     "Le fichier de sauvegarde contient %1\u00A0octets\u00A0; à sa création, il en contenait %2."},
    {kStringTable, 45153, "Le contenu du fichier de sauvegarde a changé depuis sa création."},
    {kStringTable, 45154, "Le fichier de sauvegarde ne peut pas être lu\u00A0: %1"},
    {kStringTable, 45155,
     "Plus rien n'indique que la sauvegarde est complète, et les fichiers de mémoire de la calculatrice "
     "ont disparu."},
    {kStringTable, 45156,
     "La mise à jour de la calculatrice ne peut pas écrire dans le dossier %1.\n%2\nLa mémoire de la "
     "calculatrice reste telle quelle. La mise à jour sera de nouveau tentée au prochain démarrage de "
     "Tavrin."},

    // Documents.
    {kStringTable, 129,
     "\nJournal de touches\nJournal de touches\nFichiers journal de touches "
     "(*.v1k)\n.v1k\nRZ608.Document\nKeyLog Document"},
    {kStringTable, 130, "\nBitmap\nBitmap\nFichiers bitmap (*.bmp)\n.bmp\nRZ608.Document\nBitmap Document"},
    {kStringTable, 45001, "Nouveau sous-journal"},
    {kStringTable, 45006, "Arial"},
    {kStringTable, 45007, "Données%d"},
    {kStringTable, 45019, ".jpg"},
    {kStringTable, 45020, ".jpeg"},
    {kStringTable, 45023, "Fichiers JPEG(*.jpg, *.jpeg)"},
    {kStringTable, 45024, "*.jpg; *.jpeg"},
    {kStringTable, 45117,
     "Le journal de touches %1 contient des objets incorporés ou des images. Tavrin n'affiche que le "
     "texte qui les entoure, et enregistrer le journal les retire de chaque sous-journal affiché."},
    {kStringTable, 45118,
     "Le texte est trop long pour être collé.\nÀ cette taille et à cette largeur de fenêtre, un journal de "
     "touches contient au plus environ %1 lignes\u00A0; rien n'a été collé."},
    {kStringTable, 45119,
     "Le texte ne peut pas être collé.\nIl contient une lettre portant tant d'accents ou d'autres signes qu'un "
     "journal de touches ne pourrait pas la mettre en page\u00A0; une lettre et ses signes tiennent en %1 "
     "caractères au plus. Rien n'a été collé."},
    {kStringTable, 45132,
     "Rien n'a été collé.\nLe presse-papiers ne contient que du texte mis en forme de page web (HTML)\u00A0; "
     "un journal de touches colle du texte et du texte enrichi."},
    {kStringTable, 61440, "Ouvrir"},
    {kStringTable, 61441, "Enregistrer sous"},
    {kStringTable, 61442, "Enregistrer sous"},
    {kStringTable, 61697, "Impossible d'ouvrir le document."},
    {kStringTable, 61698, "Impossible d'enregistrer le document."},
    {kStringTable, 61702, "Impossible de lancer l'impression."},
    {kStringTable, 45040,
     "Le dossier ou le fichier est en lecture seule, ou vous n'avez pas le droit d'y écrire."},
    {kStringTable, 45041, "Le dossier n'existe pas."},
    {kStringTable, 45042, "Le disque est plein."},
    {kStringTable, 45043, "Un dossier porte déjà ce nom."},
    {kStringTable, 45044, "Le système signale\u00a0: %1"},
    {kStringTable, 45045, "La cause est inconnue."},

    // Update check.
    {kStringTable, 101, "Notification automatique des mises à jour"},
    {kStringTable, 103, "Une nouvelle mise à jour est disponible."},
    {kStringTable, 104, "Pour accéder à la page de mise à jour, "},
    {kStringTable, 105, "cliquez ici\u00A0:"},
    {kStringTable, 106, "https://%1/all/update/manager_update/"},
    {kStringTable, 107, "OK"},
    {kStringTable, 162, "Désactiver la notification automatique des mises à jour"},
    {kStringTable, 61446, "3.1.0.0"},
    {kStringTable, 45116, "UpDateCheck URL"},
    {kStringTable, 50003,
     "Active ou désactive la notification automatique des mises à jour.\nNotification automatique des mises "
     "à jour"},

    // ---- Main window (menus 128, 138, 139; tool-bar tips; bar titles) ----
    // Items without a command id are the menus' popups: see MenuRes in ShellTexts.h.
    {MenuResource(128), 1, "&Fichier"},
    {MenuResource(128), 57600, "&Nouveau\tCtrl+N"},
    {MenuResource(128), 57601, "&Ouvrir...\tCtrl+O"},
    {MenuResource(128), 57602, "&Fermer"},
    {MenuResource(128), 35060, "&Capturer l'écran"},
    {MenuResource(128), 57603, "&Enregistrer\tCtrl+S"},
    {MenuResource(128), 57604, "Enregistrer &sous..."},
    {MenuResource(128), 57607, "&Imprimer...\tCtrl+P"},
    {MenuResource(128), 57609, "Aperçu a&vant impression"},
    {MenuResource(128), 57606, "Configuration de l'imp&rimante..."},
    {MenuResource(128), 57616, "Fichier récent"},
    {MenuResource(128), 50000, "C&hanger de modèle de calculatrice et quitter..."},
    {MenuResource(128), 57665, "&Quitter"},
    {MenuResource(128), 2, "É&dition"},
    {MenuResource(128), 57643, "&Annuler\tCtrl+Z"},
    {MenuResource(128), 57644, "&Rétablir\tCtrl+Y"},
    {MenuResource(128), 57635, "Co&uper\tCtrl+X"},
    {MenuResource(128), 57634, "&Copier\tCtrl+C"},
    {MenuResource(128), 57637, "C&oller\tCtrl+V"},
    {MenuResource(128), 57632, "&Effacer\tSuppr"},
    {MenuResource(128), 57642, "&Tout sélectionner\tCtrl+A"},
    {MenuResource(128), 3, "&Affichage"},
    {MenuResource(128), 31, "&Clavier de la calculatrice"},
    {MenuResource(128), 36001, "&Petit"},
    {MenuResource(128), 36002, "&Normal"},
    {MenuResource(128), 36003, "Grand &1"},
    {MenuResource(128), 36004, "Grand &2"},
    {MenuResource(128), 36005, "Grand &3"},
    {MenuResource(128), 32, "&Écran de la calculatrice"},
    {MenuResource(128), 35031, "&Petit"},
    {MenuResource(128), 35032, "&Normal"},
    {MenuResource(128), 35033, "Grand &1"},
    {MenuResource(128), 35034, "Grand &2"},
    {MenuResource(128), 35035, "Grand &3"},
    {MenuResource(128), 33, "&Barres d'outils"},
    {MenuResource(128), 59392, "&Standard"},
    {MenuResource(128), 35064, "&Journal de touches"},
    {MenuResource(128), 35065, "É&dition"},
    {MenuResource(128), 35079, "&Image"},
    {MenuResource(128), 4, "&Journal de touches"},
    {MenuResource(128), 35024, "&Ajouter"},
    {MenuResource(128), 35025, "&Supprimer"},
    {MenuResource(128), 35059, "É&mulateur"},
    {MenuResource(128), 35058, "É&diteur"},
    {MenuResource(128), 35047, "&Lecture auto"},
    {MenuResource(128), 35048, "&Pas à pas"},
    {MenuResource(128), 35049, "A&rrêt"},
    {MenuResource(128), 35050, "Pa&use"},
    {MenuResource(128), 35052, "&Enregistrer"},
    {MenuResource(128), 35051, "&Insérer une pause"},
    {MenuResource(128), 5, "Fe&nêtre"},
    {MenuResource(128), 57650, "&Mosaïque"},
    {MenuResource(128), 57651, "&Horizontal"},
    {MenuResource(128), 6, "&Outils"},
    {MenuResource(128), 35062, "&Options..."},
    {MenuResource(128), 7, "Aid&e"},
    {MenuResource(128), 71, "&Manuel"},
    {MenuResource(128), 35082, "&Calculatrice"},
    {MenuResource(128), 35057, "&Tavrin"},
    {MenuResource(128), 50003, "&Notification automatique des mises à jour"},
    {MenuResource(128), 35073, "&Licence"},
    {MenuResource(128), 57664, "À &propos..."},
    {MenuResource(138), 1, "lcd"},
    {MenuResource(138), 35060, "Capturer l'écran"},
    {MenuResource(138), 50005, "Copier"},
    {MenuResource(138), 2, "Taille"},
    {MenuResource(138), 35031, "Petit"},
    {MenuResource(138), 35032, "Normal"},
    {MenuResource(138), 35033, "Grand 1"},
    {MenuResource(138), 35034, "Grand 2"},
    {MenuResource(138), 35035, "Grand 3"},
    {MenuResource(139), 1, "key"},
    {MenuResource(139), 2, "Taille"},
    {MenuResource(139), 36001, "Petit"},
    {MenuResource(139), 36002, "Normal"},
    {MenuResource(139), 36003, "Grand 1"},
    {MenuResource(139), 36004, "Grand 2"},
    {MenuResource(139), 36005, "Grand 3"},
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
    {kStringTable, 35059,
     "Envoyer le clavier du PC à la calculatrice, sauf pendant l'enregistrement ou la lecture d'un "
     "journal de touches\nÉmulateur"},
    {kStringTable, 35058, "Envoyer le clavier du PC au journal de touches\nÉditeur"},
    {kStringTable, 45101, "Standard"},
    {kStringTable, 45102, "Journal de touches"},
    {kStringTable, 45103, "Édition"},
    {kStringTable, 45104, "Image"},
    {kStringTable, 45105, "Clavier"},
    {kStringTable, 45106, "Écran"},
    {kStringTable, 45107, "Non connecté"},
    {kStringTable, 45109, "Traitement par lot selon la liste"},
    {kStringTable, 45110, "Importer un journal de test automatique"},
    {kStringTable, 45111, "Lire le journal de test automatique"},
    {kStringTable, 45112, "Compter les données du journal"},
    {kStringTable, 45113, "Liste de journaux de test automatique(*.lst)|*.lst||"},
    {kStringTable, 45114, "Journal de test automatique(*.log)|*.log||"},
    {kStringTable, 45115, "Lignes=%d\nCaractères=%d\nTouches=%d\nCaractères de commentaire=%d"},

    // Model dialog.
    {kStringTable, 151, "Cliquez sur OK pour lancer un émulateur de la calculatrice sélectionnée."},
    {kStringTable, 152, "Enregistrer et quitter"},
    {DialogResource(153), 0, "Sélectionner le modèle de calculatrice"},
    {DialogResource(153), 1, "OK"},
    {DialogResource(153), 2, "Annuler"},
    {DialogResource(153), 20009, "Sélectionnez un modèle de calculatrice."},
    {DialogResource(153), 20010, "Le modèle sélectionné sera utilisé au prochain démarrage."},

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
    {kStringTable, 35048,
     "Lit le journal de touches une touche à la fois\u00a0; choisissez de nouveau Pas à pas pour la "
     "touche suivante.\nPas à pas"},
    {kStringTable, 35049, "Arrête la lecture ou l'enregistrement.\nArrêt"},
    {kStringTable, 35050, "Met la lecture en pause.\nPause"},
    {kStringTable, 35052,
     "Enregistre dans le journal de touches les touches cliquées sur la calculatrice\u00a0; le clavier "
     "du PC n'atteint pas la calculatrice pendant l'enregistrement.\nEnregistrer"},
    // La barre d'édition.
    {kStringTable, 35024, "Ajoute un nouveau sous-journal.\nAjouter"},
    {kStringTable, 35025, "Supprime un sous-journal existant.\nSupprimer"},
    {kStringTable, 35051, "Insère une pause.\nInsérer une pause"},

    // Message texts.
    {kStringTable, 40001,
     "Au moins un fichier contient des modifications non enregistrées.\nEnregistrer les "
     "modifications\u00a0?"},
    {kStringTable, 40002, "Le fichier %1 existe déjà.\nVoulez-vous le remplacer\u00a0?"},
    {kStringTable, 40003,
     "Une erreur s'est produite pendant la lecture du fichier %1.\nLe fichier est peut-être endommagé."},
    {kStringTable, 40006,
     "Un journal de touches ne peut pas être lu pendant qu'il est modifié. Voulez-vous l'enregistrer, "
     "puis le lire\u00a0?"},
    {kStringTable, 40007, "Il n'y a plus de données à lire."},
    {kStringTable, 40009,
     "Vous ne pouvez pas supprimer tous les sous-journaux en une seule fois.\nAvant de "
     "supprimer l'enregistrement sélectionné, ajoutez d'abord un nouvel enregistrement."},
    {kStringTable, 40013,
     "Vous allez supprimer le sous-journal sélectionné. Un sous-journal supprimé ne peut pas "
     "être récupéré.\nVoulez-vous continuer\u00a0?"},
    {kStringTable, 40015,
     "L'application est déjà en cours d'exécution.\nUn autre utilisateur l'utilise peut-être déjà."},
    {kStringTable, 40017, "%1\nCe fichier est en lecture seule.\nUtilisez un autre nom de fichier."},
    {kStringTable, 40019,
     "Un problème est survenu pendant l'ajout d'un sous-journal.\nVérifiez que la mémoire "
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
     "L'émulateur effectue un calcul. Voulez-vous le forcer à s'arrêter\u00a0?\nDes données seront alors "
     "perdues."},
    {kStringTable, 40029, "L'émulateur a terminé son calcul.\nVoulez-vous quitter l'application\u00a0?"},
    {kStringTable, 40030,
     "Un problème est survenu pendant le lancement de l'émulateur.\nEssayez de redémarrer "
     "l'application.\nSi le lancement échoue encore, l'émulateur est peut-être endommagé. Mettez à jour "
     "ou réinstallez l'émulateur."},
    {kStringTable, 40031,
     "Un problème est survenu pendant le lancement de la visionneuse du manuel (%1).\nTéléchargez la "
     "visionneuse sur le site ci-dessous et réinstallez-la.\nhttps://pdfreaders.org/"},
    {kStringTable, 40032,
     "Les caractères suivants ne peuvent pas être utilisés dans le nom d'un sous-journal.\n:\\/?*[]"},
    {kStringTable, 40034,
     "Le chemin et/ou le nom de fichier dépasse la longueur maximale autorisée par votre système "
     "d'exploitation."},
    {kStringTable, 40035,
     "Un problème est survenu pendant l'importation de %1. L'importation d'un fichier créé sur un autre "
     "modèle n'est pas prise en charge."},
    {kStringTable, 40036,
     "Impossible de créer ou d'ouvrir un journal de touches pendant la lecture ou l'enregistrement "
     "d'un journal de touches.\nArrêtez la lecture ou l'enregistrement et réessayez."},
    {kStringTable, 40037, "Nom de fichier incorrect"},
    {kStringTable, 40038, "Trop de fichiers sélectionnés"},
    {kStringTable, 40039, "Erreur d'extension de fichier"},
    {kStringTable, 40040, "%1\u00a0: extension incorrecte"},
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
     "peuvent donc être incorrects. Le journal de touches sera lu, mais certaines opérations "
     "risquent de ne pas s'exécuter correctement."},
    {kStringTable, 40047,
     "L'accès en tant qu'invité n'est pas autorisé. Connectez-vous avec un autre type de compte."},
    {kStringTable, 40048,
     "L'émulateur va être mis à jour.\nL'affichage de la fenêtre Tavrin peut prendre plusieurs minutes."},
    {kStringTable, 40049, "La mise à jour est terminée."},
    {kStringTable, 40050,
     "Ces données ont été créées par un autre modèle ou une autre version. Certains noms de touches "
     "peuvent donc être incorrects. Le journal de touches sera lu, mais certaines opérations "
     "risquent de ne pas s'exécuter correctement."},
    {kStringTable, 40051,
     "Ces données ont été créées par un autre modèle ou une autre version. Certains noms de touches "
     "peuvent donc être incorrects. Le journal de touches sera lu, mais certaines opérations "
     "risquent de ne pas s'exécuter correctement."},
    {kStringTable, 40052, "Pour coller dans Excel, collez à partir de la cellule %1."},
    {kStringTable, 40053,
     "La formule copiée n'a pas pu être convertie dans la syntaxe de la calculatrice. Les données "
     "copiées seront collées sous forme de valeur."},
    {kStringTable, 40054,
     "Une référence de cellule dépasse la plage de la feuille de calcul. Les données copiées seront "
     "collées sous forme de valeur."},
    {kStringTable, 40055,
     "Les données copiées sont trop volumineuses. Elles seront collées sous forme de valeur."},
    {kStringTable, 40056, "Installer l'application complémentaire\u00a0?\n%1"},
    {kStringTable, 40057,
     "La mémoire de stockage est pleine, ou un ou plusieurs fichiers en mémoire portent le même nom que "
     "les fichiers copiés.\nSupprimez le ou les fichiers de même nom ou augmentez la capacité de la "
     "mémoire de stockage."},

    // About box, splash window, manuals and licence; the prompts of their commands.
    {kStringTable, 132, "Tavrin-fr.pdf"},
    {kStringTable, 133, "license.rtf"},
    {kStringTable, 134, TAVRIN_SITE_URL},
    {kStringTable, 140, "Tavrin version "},
    {kStringTable, 149, "Copyright © QELVO. Logiciel libre sous licence MIT."},
    {kStringTable, 150, "Version de l'OS "},
    {kStringTable, 154, TAVRIN_CALC_MANUAL_URL},
    {kStringTable, 45108, "Le fichier %1 est introuvable."},
    {kStringTable, 57345, "Prêt"},
    {DialogResource(100), 0, "À propos de Tavrin"},
    {DialogResource(100), 1003, "Visitez notre site Éducation\u00a0:"},
    {DialogResource(100), 20003, "Copyright © QELVO. Logiciel libre sous licence MIT."},
    {DialogResource(100), 20004, "Cette application utilise des bibliothèques de l'Independent JPEG Group."},
    {kStringTable, 57664, "Affiche les informations sur le programme, sa version et son copyright\nÀ propos"},
    {kStringTable, 35062, "Modifie les options de capture, de journal de touches et de tableur\nOptions"},
    {kStringTable, 50000,
     "Choisit le modèle de calculatrice du prochain démarrage et quitte\nChanger de modèle"},
    {kStringTable, 35057, "Ouvre le manuel de Tavrin\nManuel de Tavrin"},
    {kStringTable, 35073, "Affiche la licence de Tavrin\nLicence"},
    {kStringTable, 35082, "Ouvre la page web du manuel de la calculatrice\nManuel de la calculatrice"},
    {kStringTable, 57650, "Dispose les fenêtres de sorte qu'elles se chevauchent\nMosaïque"},
    {kStringTable, 57651, "Dispose les fenêtres les unes au-dessus des autres\nHorizontal"},
    {kStringTable, 59392, "Affiche ou masque la barre d'outils standard\nBarre standard"},
    {kStringTable, 35064, "Affiche ou masque la barre du journal de touches\nBarre du journal de touches"},
    {kStringTable, 35065, "Affiche ou masque la barre d'édition.\nAffiche ou masque la barre d'édition."},
    {kStringTable, 35079, "Affiche ou masque la barre d'image\nBarre d'image"},

    // Options: the sheet's caption and its pages.
    {kStringTable, 135, "Options"},
    {DialogResource(129), 0, "Capture d'écran"},
    {DialogResource(129), 1000, "Ajouter un cadre à la capture d'écran. "},
    {DialogResource(129), 20008, "Pendant la capture d'écran, afficher à la taille"},
    {DialogResource(129), ListItemId(1001, 0), "Petit"},
    {DialogResource(129), ListItemId(1001, 1), "Normal"},
    {DialogResource(129), ListItemId(1001, 2), "x3"},
    {DialogResource(130), 0, "Journal de touches"},
    {DialogResource(130), 1050, "Afficher la touche en cours pendant la lecture du journal de touches."},
    {DialogResource(130), 1051, "Afficher la touche suivante pendant la lecture du journal de touches."},
    {DialogResource(130), 1052, "Après une pause, reprendre après "},
    {DialogResource(130), 30001, "minutes"},
    {DialogResource(130), 30002, "secondes écoulées."},
    {DialogResource(130), 30003, "Intervalle de lecture\u00a0:"},
    {DialogResource(130), 30004, "secondes"},
    {DialogResource(130), ListItemId(20002, 0), "0,1"},
    {DialogResource(130), ListItemId(20002, 1), "0,5"},
    {DialogResource(130), ListItemId(20002, 2), "1"},
    {DialogResource(130), ListItemId(20002, 3), "1,5"},
    {DialogResource(130), ListItemId(20002, 4), "2"},
    {DialogResource(130), ListItemId(20002, 5), "2,5"},
    {DialogResource(130), ListItemId(20002, 6), "3"},
    {DialogResource(130), ListItemId(20002, 7), "3,5"},
    {DialogResource(130), ListItemId(20002, 8), "4"},
    {DialogResource(130), ListItemId(20002, 9), "4,5"},
    {DialogResource(130), ListItemId(20002, 10), "5"},
    {DialogResource(138), 0, "Tableur"},
    {DialogResource(138), 30001, "Collage spécial"},
    {DialogResource(138), 30002, "Langue d'Excel"},
    {DialogResource(138), ListItemId(20002, 0), "Coller les formules"},
    {DialogResource(138), ListItemId(20002, 1), "Coller les valeurs"},

    // Pictures.
    {kStringTable, 35060, "Capture l'écran de la calculatrice\nCapture d'écran"},
    {kStringTable, 50005,
     "Capture l'écran de la calculatrice et le copie dans le Presse-papiers\nCapture & copie en une "
     "étape"},
    {kStringTable, 35036, "Ajoute un cadre autour des captures d'écran\nCadre extérieur"},
    {kStringTable, 35037, "Affiche l'image à sa taille réelle\nPetit"},
    {kStringTable, 35038, "Affiche l'image au double de sa taille\nNormal"},
    {kStringTable, 35039, "Affiche l'image au triple de sa taille\nx3"},
    {kStringTable, 57606, "Modifie l'imprimante et les options d'impression\nConfiguration de l'impression"},
    {kStringTable, 45021, ".bmp"},
    {MenuResource(137), 57634, "&Copier"},
    {MenuResource(137), 2, "&Taille"},
    {MenuResource(137), 35037, "x&1"},
    {MenuResource(137), 35038, "x&2"},
    {MenuResource(137), 35039, "x&3"},
};

} // namespace

// Hands out the whole table at once: a pointer to the constant array itself, valid as long as the
// library stays loaded. extern "C" keeps the name unmangled so it can be looked up by that name
// alone, and default visibility exports it.
extern "C" __attribute__((visibility("default"))) const ResourceText* GetResourceTexts(size_t* count)
{
    // count may be null, and then nothing is written; std::size takes the number of entries from
    // the array's type at compile time.
    if (count)
        *count = std::size(kFrench);
    // No copy is made: the caller reads the entries in place and must not free them, since they
    // live in the library's static storage.
    return kFrench;
}

// Reports the kResourceTextsVersion of the ResourceModule.h this library was built with, so a
// loader can compare it with its own before it relies on the layout of ResourceText.
extern "C" __attribute__((visibility("default"))) int ResourceTextsVersion()
{
    // The constant is compiled in, so the answer cannot change while the library is loaded.
    return kResourceTextsVersion;
}

// Fails the build if GetResourceTexts no longer matches the GetResourceTextsFunction pointer type
// declared for callers. A loader that casts the looked-up symbol to that type therefore calls it
// with the right signature.
static_assert(std::is_same_v<decltype(&GetResourceTexts), GetResourceTextsFunction>);
